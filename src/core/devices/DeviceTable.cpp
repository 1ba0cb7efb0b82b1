// The built-in devices and their fuse and lock-bit descriptors.
//
// Three values are corrected against the chips' datasheets: ATmega640 reads 1E9608 from a real chip
// (1E9607 stays accepted), and AT90CAN32* / AT90CAN64* have 1024 / 2048 bytes of EEPROM, not 4096
// (a full EEPROM write with the larger size wraps around the real memory and overwrites the image
// with 0xFF).
#include "devices/DeviceTable.h"

#include <algorithm>

namespace zel::devicetable {

namespace {

using enum TFuseFrameClass;

// clang-format off

// Option set: mask; capabilities; erase, EEPROM, Flash delay in ms; low, high, extended
// fuse and lock-bit descriptors. Where a device has two sets, both are listed in order;
// the first supplies the device delays.
constexpr TDeviceRow Devices[] = {
//   Name          Signatures           Flash   EEPROM Page EEPage Cal Mask Frame       Help B/C/V    Option sets
    {"ATtiny12",   {"1E9005"},           1024,   64,   0,   0, 1, 22, TTiny1011FuseFrame,    B_, C1,  V_, {0, 0x00005C, 7, 7, 4, L1, H_, X_, K1}, {22, 0x2000F7, 50, 5, 5, L2, H_, X_, K2}},
    {"ATtiny15",   {"1E9006"},           1024,   64,   0,   0, 1, 22, TTiny1011FuseFrame,    B_, C2,  V_, {0, 0x00005C, 9, 9, 5, L3, H_, X_, K1}, {22, 0x200077, 9, 9, 5, L4, H_, X_, K3}},
    {"ATtiny22",   {"1E9103"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x20001C, 50, 5, 5, L5, H_, X_, K1}, {22, 0x00003F, 18, 9, 9, L6, H_, X_, K4}},
    {"ATtiny26",   {"1E9109"},           2048,   128,  32,  4, 4, 6,  TMapFuseFrame,   B_, C3,  V_, {6, 0x00893F, 9, 9, 5, L7, H1, X_, K5}, NoSet},
    {"ATtiny28",   {"1E9107"},           2048,   0,    0,   0, 1, 0,  TTiny1011FuseFrame,    B_, C_,  V_, {0, 0x20005C, 50, 5, 5, L8, H_, X_, K_}, NoSet},
    {"AT90S1200",  {"1E9001"},           1024,   64,   0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200010, 19, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S2313",  {"1E9101"},           2048,   128,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S2323",  {"1E9102"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x00001E, 50, 5, 5, L9, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L10, H_, X_, K6}},
    {"AT90S2343",  {"1E9103"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x00001E, 50, 5, 5, L11, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L6, H_, X_, K6}},
    {"AT90S2333",  {"1E9105"},           2048,   128,  0,   0, 0, 20, TTiny2FuseFrame,       B_, C4,  V_, {0, 0x20001E, 50, 5, 5, L12, H_, X_, K1}, {22, 0x00003F, 18, 9, 9, L13, H_, X_, K3}},
    {"AT90S4433",  {"1E9203"},           4096,   256,  0,   0, 0, 22, TTiny2FuseFrame,       B_, C4,  V_, {0, 0x20001E, 50, 5, 5, L12, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L13, H_, X_, K3}},
    {"AT90S4414",  {"1E9201"},           4096,   256,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S8535",  {"1E9303"},           8192,   512,  0,   0, 0, 30, TS8535Tiny22FuseFrame,  B_, C_,  V_, {30, 0x20003F, 18, 10, 9, L10, H_, X_, K4}, NoSet},
    {"AT90S8515",  {"1E9301"},           8192,   512,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 3, 3, L_, H_, X_, K1}, NoSet},
    {"ATmega8",    {"1E9307"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H2, X_, K7}, NoSet},
    {"ATmega8515", {"1E9306"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H3, X_, K7}, NoSet},
    {"ATmega8535", {"1E9308"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H4, X_, K7}, NoSet},
    {"ATmega32",   {"1E9502"},           32768,  1024, 128, 0, 4, 7,  TMapFuseFrame,   B2, C6,  V_, {7, 0x00893F, 9, 10, 5, L14, H5, X_, K7}, NoSet},
    {"ATmega16",   {"1E9403"},           16384,  512,  128, 0, 4, 7,  TMapFuseFrame,   B_, C5,  V_, {7, 0x04097F, 9, 9, 5, L14, H5, X_, K8}, NoSet},
    {"ATmega103",  {"1E9701", "1E0101"}, 131072, 4096, 256, 0, 0, 22, TMega103FuseFrame,     B_, C_,  V_, {22, 0x20053F, 112, 10, 56, L15, H_, X_, K3}, NoSet},
    {"ATmega323",  {"1E9501"},           32768,  1024, 128, 0, 1, 22, TMega83163FuseFrame,   B2, C7,  V_, {6, 0x00037E, 32, 4, 16, L16, H_, X1, K8}, NoSet},
    {"ATmega64",   {"1E9602"},           65536,  2048, 256, 0, 4, 7,  TMapFuseFrame,   B3, C8,  V_, {23, 0x008B3F, 9, 16, 5, L14, H5, X2, K7}, NoSet},
    {"ATmega128",  {"1E9702"},           131072, 4096, 256, 0, 4, 7,  TMapFuseFrame,   B4, C5,  V_, {7, 0x008B3F, 9, 9, 5, L14, H5, X3, K7}, NoSet},
    {"ATmega161",  {"1E9401"},           16384,  512,  128, 0, 1, 22, TMega83163FuseFrame,   B_, C9,  V_, {22, 0x00013F, 28, 28, 14, L17, H_, X_, K7}, NoSet},
    {"ATmega163",  {"1E9402"},           16384,  512,  128, 0, 1, 22, TMega83163FuseFrame,   B_, C10, V_, {22, 0x00033F, 32, 4, 16, L16, H_, X4, K9}, NoSet},
    {"ATmega162",  {"1E9404"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C11, V_, {7, 0x180B7F, 9, 9, 5, L18, H6, X5, K7}, NoSet},
    {"ATmega169",  {"1E9405"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B_, C11, V_, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATtiny13",   {"1E9007"},           1024,   64,   32,  4, 1, 22, TMapFuseFrame,   B_, C12, V_, {22, 0x18097F, 9, 9, 5, L19, H8, X7, K5}, NoSet},
    {"ATtiny2313", {"1E910A"},           2048,   128,  32,  4, 2, 22, TMapFuseFrame,   B_, C13, V1, {22, 0x18097F, 9, 9, 5, L18, H9, X8, K5}, NoSet, 5},
    {"ATmega48",   {"1E9205"},           4096,   256,  64,  4, 1, 22, TMapFuseFrame,   B_, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X8, K10}, NoSet},
    {"ATmega88",   {"1E930A"},           8192,   512,  64,  4, 1, 22, TMapFuseFrame,   B1, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega168",  {"1E9406"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B_, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega165",  {"1E9407"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B_, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H6, X10, K7}, NoSet},
    {"ATmega325",  {"1E9505"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega3250", {"1E9506"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega645",  {"1E9605"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega6450", {"1E9606"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"AT90CAN128", {"1E9781"},           131072, 4096, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"TRIVEXM162", {"1E9404"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B_, C11, V_, {6, 0x180B7F, 9, 9, 5, L18, H6, X5, K7}, NoSet, -1, 250},
    {"TRIVEX8515", {"1E9301"},           8192,   512,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x000031, 18, 9, 9, L_, H_, X_, K1}, NoSet, -1, 250},
    {"ATmega329",  {"1E9503"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega3290", {"1E9504"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega649",  {"1E9603"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega6490", {"1E9604"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega640",  {"1E9608", "1E9607"},  65536,  4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1280", {"1E9703"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1281", {"1E9704"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega2560", {"1E9801"},           262144, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x186B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega2561", {"1E9802"},           262144, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x186B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATtiny25",   {"1E9108"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny45",   {"1E9206"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny85",   {"1E930B"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"AT90PWM2/3", {"1E9381"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B1, C20, V4, {6, 0x180B7F, 9, 9, 5, L18, H10, X14, K7}, NoSet},
    {"ATmega164p", {"1E940A"},           16384,  512,  128, 4, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega324p", {"1E9508"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644",  {"1E9609"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644p", {"1E960A"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATtiny24*",  {"1E910B"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny44*",  {"1E9207"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny84*",  {"1E930C"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"AT90CAN32*", {"1E9581"},           32768,  1024, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"AT90CAN64*", {"1E9681"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"AT90PWM316", {"1E9483"},           16384,  512,  128, 4, 1, 6,  TMapFuseFrame,   B6, C23, V4, {6, 0x180B7F, 9, 9, 5, L18, H10, X14, K7}, NoSet},
};

// Columns: id, WriteMap, ReadMap, WriteCommand, ReadCommand, DefaultValue.
constexpr TDescriptorRow LowFuses[] = {
    {L1,  "IHKDFCBA", "IHKDFCBA", "01010010", "58XXXX??", "11111111"},
    {L2,  "IHKDFCBA", "IHKDFCBA", "ACA0XX??", "5000XX??", "01010010"},
    {L3,  "IHKD11BA", "IHKDxxBA", "AC??XXXX", "58XXXX??", "11111111"},
    {L4,  "IHKD11BA", "IHKDxxBA", "ACA0XX??", "5000XX??", "11011100"},
    {L5,  "XXKXXXXL", "11K1111L", "11111111", "58XXXX??", "11111111"},
    {L6,  "1011111L", "xxxxxxxL", "AC??XXXX", "58XXXX??", "11111111"},
    {L7,  "c!SRFCBA", "c!SRFCBA", "ACA0XX??", "5000XX??", "11100001"},
    {L8,  "XXXJFCBA", "111JFCBA", "11111111", "58XXXX??", "11111111"},
    {L9,  "11K1111M", "XXKXXXXM", "AC??XXXX", "58XXXX??", "11111111"},
    {L10, "1011111M", "xxxxxxxM", "AC??XXXX", "58XXXX??", "11111111"},
    {L11, "11K1111L", "XXKXXXXL", "AC??XXXX", "58XXXX??", "11111111"},
    {L12, "11KIHCBA", "XXKIHCBA", "AC??XXXX", "58XXXX??", "11111111"},
    {L13, "101IHCBA", "xxxIHCBA", "AC??XXXX", "50XXXX??", "10111010"},
    {L14, "IHSRFCBA", "IHSRFCBA", "ACA0XX??", "5000XX??", "11100001"},
    {L15, "1011Q1SR", "xxKxQxSR", "AC??XXXX", "50XXXX??", "11111111"},
    {L16, "IH11FCBA", "IHxxFCBA", "ACA0XX??", "5000XX??", "11110010"},
    {L17, "1N0IHCBA", "xN0IHCBA", "ACA0XX??", "5000XX??", "11011010"},
    {L18, "efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
    {L19, "KQ+eSRBA", "KQ+eSRBA", "ACA0XX??", "5000XX??", "01101010"},
};

constexpr TDescriptorRow HighFuses[] = {
    {H1,  "111DKQIH", "111DKQIH", "ACA8XX??", "5808XX??", "11110111"},
    {H2,  "D+0!QPON", "D+0!QPON", "ACA8XX??", "5808XX??", "11011001"},
    {H3,  "a+0!QPON", "a+0!QPON", "ACA8XX??", "5808XX??", "01011001"},
    {H4,  "b+0!QPON", "b+0!QPON", "ACA8XX??", "5808XX??", "01011001"},
    {H5,  "GZ0!QPON", "GZ0!QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H6,  "GZK+QPON", "GZK+QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H7,  "GZ0+QPON", "GZ0+QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H8,  "111jkhgD", "xxxjkhgD", "ACA8XX??", "5808XX??", "11111111"},
    {H9,  "kQK+ihgD", "kQK+ihgD", "ACA8XX??", "5808XX??", "11011111"},
    {H10, "DkK+Qihg", "DkK+Qihg", "ACA8XX??", "5808XX??", "11011111"},
};

// X1 and X4 carry the second (high) fuse byte of ATmega323 and ATmega163.
constexpr TDescriptorRow ExtFuses[] = {
    {X1,  "GZ11QPON", "GZxxQPON", "ACA8XX??", "5808XX??", "11111111"},
    {X2,  "111111$+", "xxxxxx$+", "ACA4XX??", "5008XX??", "11111101"},
    {X3,  "111111$+", "111111$+", "ACA4XX??", "5008XX??", "11111101"},
    {X4,  "11111PON", "xxxxxPON", "ACA8XX??", "5808XX??", "11111111"},
    {X5,  "111dihg1", "xxdihgx", "ACA4XX??", "5008XX??", "11111111"},
    {X6,  "1111ihgD", "xxxxihgD", "ACA4XX??", "5008XX??", "11111111"},
    {X7,  "111dihg1", "xxxdihgx", "ACA4XX??", "5008XX??", "11111111"},
    {X8,  "1111111j", "xxxxxxxj", "ACA4XX??", "5008XX??", "11111111"},
    {X9,  "11111PON", "xxxxxPON", "ACA4XX??", "5008XX??", "11111001"},
    {X10, "1111ihg1", "xxxxihg1", "ACA4XX??", "5008XX??", "11111111"},
    {X11, "11111hgD", "11111hgD", "ACA4XX??", "5008XX??", "11111111"},
    {X12, "11111ihg", "11111ihg", "ACA4XX??", "5008XX??", "11111111"},
    {X13, "1111111j", "1111111j", "ACA4XX??", "5008XX??", "11111111"},
    {X14, "lmno1PON", "lmno1ihg", "ACA4XX??", "5008XX??", "11111111"},
};

constexpr TDescriptorRow LockBits[] = {
    {K1,  "11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"},
    {K2,  "11111UT1", "11111UT1", "AC??XXXX", "58XXXX??", "11111111"},
    {K3,  "11111UT1", "xxxxxUTx", "AC??XXXX", "58XXXX??", "11111111"},
    {K4,  "11111UT1", "TUxxxxxx", "AC??XXXX", "58XXXX??", "11111111"},
    {K5,  "111111UT", "xxxxxxUT", "ACFFXX??", "5800XX??", "11111111"},
    {K6,  "11111UT1", "UTxxxxxx", "AC??XXXX", "58XXXX??", "11111111"},
    {K7,  "11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"},
    {K8,  "11YXWVUT", "xxYXWVUT", "ACE0XX??", "5800XX??", "11111111"},
    {K9,  "11YXWVUT", "xxYXWVUT", "ACFFXX??", "580000??", "11111111"},
    {K10, "111111UT", "xxXXXXUT", "ACFFXX??", "5800XX??", "11111111"},
    {K11, "111111UT", "111111UT", "ACFFXX??", "5800XX??", "11111111"},
};

// clang-format on

// Each table is indexed by id - 1, so a row out of place is a build error.
template <std::size_t N> constexpr bool InIdOrder(const TDescriptorRow (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].Id != i + 1)
            return false;
    }
    return true;
}
static_assert(InIdOrder(LowFuses) && std::size(LowFuses) == L19);
static_assert(InIdOrder(HighFuses) && std::size(HighFuses) == H10);
static_assert(InIdOrder(ExtFuses) && std::size(ExtFuses) == X14);
static_assert(InIdOrder(LockBits) && std::size(LockBits) == K11);
static_assert(std::size(Devices) == 63);
static_assert(std::ranges::none_of(Devices,
                                   [](const TDeviceRow& row) { return row.First == NoSet; }));

} // namespace

std::span<const TDeviceRow> DeviceRows() {
    return Devices;
}
std::span<const TDescriptorRow> LowFuseRows() {
    return LowFuses;
}
std::span<const TDescriptorRow> HighFuseRows() {
    return HighFuses;
}
std::span<const TDescriptorRow> ExtFuseRows() {
    return ExtFuses;
}
std::span<const TDescriptorRow> LockBitsRows() {
    return LockBits;
}

} // namespace zel::devicetable
