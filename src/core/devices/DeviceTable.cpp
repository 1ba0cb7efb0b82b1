// The built-in devices and their fuse and lock-bit descriptors.
//
// Values corrected against the chips' datasheets: ATmega640 reads 1E9608 from a real chip
// (1E9607 stays accepted); AT90CAN32* / AT90CAN64* have 1024 / 2048 bytes of EEPROM, not 4096
// (a full EEPROM write with the larger size wraps around the real memory and overwrites the image
// with 0xFF); AT90S2323/AT90S2343 read LB1 at bit 7 of the lock byte (K6); the ATmega8515 and
// ATmega8535 high fuse leaves the compatibility fuse unprogrammed by default (0xD9).
#include "devices/DeviceTable.h"

#include "base/TextCase.h"

#include <algorithm>
#include <array>

namespace zel::devicetable {

namespace {

using enum TFuseFrameClass;

// clang-format off

// Option set: mask; capabilities; erase, EEPROM, Flash delay in ms; low, high, extended
// fuse and lock-bit descriptors. Where a device has two sets, both are listed in order;
// the first supplies the device delays.
constexpr TDeviceRow Devices[] = {
//   Name           Aliases           Signatures            Flash   EEPROM Page EEPage Cal Mask Frame          Help B/C/V    Option sets
    {"ATtiny12",    {"t12"},          {"1E9005"},           1024,   64,   0,   0, 1, 22, TTiny1011FuseFrame,    B_, C1,  V_, {0, 0x00005C, 7, 7, 4, L1, H_, X_, K1}, {22, 0x2000F7, 50, 5, 5, L2, H_, X_, K2}},
    {"ATtiny15",    {"t15"},          {"1E9006"},           1024,   64,   0,   0, 1, 22, TTiny1011FuseFrame,    B_, C2,  V_, {0, 0x00005C, 9, 9, 5, L3, H_, X_, K1}, {22, 0x200077, 9, 9, 5, L4, H_, X_, K3}},
    {"ATtiny22",    {},               {"1E9103"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x20001C, 50, 5, 5, L5, H_, X_, K1}, {22, 0x00003F, 18, 9, 9, L6, H_, X_, K4}},
    {"ATtiny26",    {"t26"},          {"1E9109"},           2048,   128,  32,  4, 4, 6,  TMapFuseFrame,   B_, C3,  V_, {6, 0x00893F, 9, 9, 5, L7, H1, X_, K5}, NoSet},
    {"ATtiny28",    {"t28"},          {"1E9107"},           2048,   0,    0,   0, 1, 0,  TTiny1011FuseFrame,    B_, C_,  V_, {0, 0x20005C, 50, 5, 5, L8, H_, X_, K_}, NoSet},
    {"AT90S1200",   {"1200"},         {"1E9001"},           1024,   64,   0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200010, 19, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S2313",   {"2313"},         {"1E9101"},           2048,   128,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S2323",   {},               {"1E9102"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x00001E, 50, 5, 5, L9, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L10, H_, X_, K6}},
    {"AT90S2343",   {"2343"},         {"1E9103"},           2048,   128,  0,   0, 0, 22, TS8535Tiny22FuseFrame,  B_, C_,  V_, {0, 0x00001E, 50, 5, 5, L11, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L6, H_, X_, K6}},
    {"AT90S2333",   {"2333"},         {"1E9105"},           2048,   128,  0,   0, 0, 20, TTiny2FuseFrame,       B_, C4,  V_, {0, 0x20001E, 50, 5, 5, L12, H_, X_, K1}, {22, 0x00003F, 18, 9, 9, L13, H_, X_, K3}},
    {"AT90S4433",   {"4433"},         {"1E9203"},           4096,   256,  0,   0, 0, 22, TTiny2FuseFrame,       B_, C4,  V_, {0, 0x20001E, 50, 5, 5, L12, H_, X_, K1}, {22, 0x20003F, 18, 9, 9, L13, H_, X_, K3}},
    {"AT90S4414",   {"4414"},         {"1E9201"},           4096,   256,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 9, 9, L_, H_, X_, K1}, NoSet},
    {"AT90S8535",   {"8535"},         {"1E9303"},           8192,   512,  0,   0, 0, 30, TS8535Tiny22FuseFrame,  B_, C_,  V_, {30, 0x20003F, 18, 10, 9, L10, H_, X_, K4}, NoSet},
    {"AT90S8515",   {"8515"},         {"1E9301"},           8192,   512,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x200031, 18, 3, 3, L_, H_, X_, K1}, NoSet},
    {"ATmega8",     {"m8"},           {"1E9307"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H2, X_, K7}, NoSet},
    {"ATmega8515",  {"m8515"},        {"1E9306"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H3, X_, K7}, NoSet},
    {"ATmega8535",  {"m8535"},        {"1E9308"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H4, X_, K7}, NoSet},
    {"ATmega32",    {"m32"},          {"1E9502"},           32768,  1024, 128, 0, 4, 7,  TMapFuseFrame,   B2, C6,  V_, {7, 0x00893F, 9, 10, 5, L14, H5, X_, K7}, NoSet},
    {"ATmega16",    {"m16"},          {"1E9403"},           16384,  512,  128, 0, 4, 7,  TMapFuseFrame,   B_, C5,  V_, {7, 0x04097F, 9, 9, 5, L14, H5, X_, K8}, NoSet},
    {"ATmega103",   {"m103"},         {"1E9701", "1E0101"}, 131072, 4096, 256, 0, 0, 22, TMega103FuseFrame,     B_, C_,  V_, {22, 0x20053F, 112, 10, 56, L15, H_, X_, K3}, NoSet},
    {"ATmega323",   {},               {"1E9501"},           32768,  1024, 128, 0, 1, 22, TMega83163FuseFrame,   B2, C7,  V_, {6, 0x00037E, 32, 4, 16, L16, H_, X1, K8}, NoSet},
    {"ATmega64",    {"m64"},          {"1E9602"},           65536,  2048, 256, 0, 4, 7,  TMapFuseFrame,   B3, C8,  V_, {23, 0x008B3F, 9, 16, 5, L14, H5, X2, K7}, NoSet},
    {"ATmega128",   {"m128"},         {"1E9702"},           131072, 4096, 256, 0, 4, 7,  TMapFuseFrame,   B4, C5,  V_, {7, 0x008B3F, 9, 9, 5, L14, H5, X3, K7}, NoSet},
    {"ATmega161",   {"m161"},         {"1E9401"},           16384,  512,  128, 0, 1, 22, TMega83163FuseFrame,   B_, C9,  V_, {22, 0x00013F, 28, 28, 14, L17, H_, X_, K7}, NoSet},
    {"ATmega163",   {"m163"},         {"1E9402"},           16384,  512,  128, 0, 1, 22, TMega83163FuseFrame,   B_, C10, V_, {22, 0x00033F, 32, 4, 16, L16, H_, X4, K9}, NoSet},
    {"ATmega162",   {"m162"},         {"1E9404"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C11, V_, {7, 0x180B7F, 9, 9, 5, L18, H6, X5, K7}, NoSet},
    {"ATmega169",   {"m169"},         {"1E9405"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B_, C11, V_, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATtiny13",    {"t13"},          {"1E9007"},           1024,   64,   32,  4, 1, 22, TMapFuseFrame,   B_, C12, V_, {22, 0x18097F, 9, 9, 5, L19, H8, X7, K5}, NoSet},
    {"ATtiny2313",  {"t2313"},        {"1E910A"},           2048,   128,  32,  4, 2, 22, TMapFuseFrame,   B_, C13, V1, {22, 0x18097F, 9, 9, 5, L18, H9, X8, K5}, NoSet, 5},
    {"ATmega48",    {"m48"},          {"1E9205"},           4096,   256,  64,  4, 1, 22, TMapFuseFrame,   B_, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X8, K10}, NoSet},
    {"ATmega88",    {"m88"},          {"1E930A"},           8192,   512,  64,  4, 1, 22, TMapFuseFrame,   B1, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega168",   {"m168"},         {"1E9406"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B_, C14, V_, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega165",   {"m165"},         {"1E9407"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B_, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H6, X10, K7}, NoSet},
    {"ATmega325",   {"m325"},         {"1E9505"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega3250",  {"m3250"},        {"1E9506"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega645",   {"m645"},         {"1E9605"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega6450",  {"m6450"},        {"1E9606"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V1, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"AT90CAN128",  {"c128"},         {"1E9781"},           131072, 4096, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"TRIVEXM162",  {},               {"1E9404"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B_, C11, V_, {6, 0x180B7F, 9, 9, 5, L18, H6, X5, K7}, NoSet, -1, 250},
    {"TRIVEX8515",  {},               {"1E9301"},           8192,   512,  0,   0, 0, 30, TBaseFuseForm, B_, C_,  V_, {30, 0x000031, 18, 9, 9, L_, H_, X_, K1}, NoSet, -1, 250},
    {"ATmega329",   {"m329"},         {"1E9503"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega3290",  {"m3290"},        {"1E9504"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega649",   {"m649"},         {"1E9603"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega6490",  {"m6490"},        {"1E9604"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C17, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega640",   {"m640"},         {"1E9608", "1E9607"}, 65536,  4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1280",  {"m1280"},        {"1E9703"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1281",  {"m1281"},        {"1E9704"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega2560",  {"m2560"},        {"1E9801"},           262144, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x186B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega2561",  {"m2561"},        {"1E9802"},           262144, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C18, V1, {7, 0x186B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATtiny25",    {"t25"},          {"1E9108"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny45",    {"t45"},          {"1E9206"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny85",    {"t85"},          {"1E930B"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C19, V3, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"AT90PWM2/3",  {"pwm2", "pwm3"}, {"1E9381"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B1, C20, V4, {6, 0x180B7F, 9, 9, 5, L18, H10, X14, K7}, NoSet},
    {"ATmega164p",  {"m164p"},        {"1E940A"},           16384,  512,  128, 4, 1, 7,  TMapFuseFrame,   B5, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega324p",  {"m324p"},        {"1E9508"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644",   {"m644"},         {"1E9609"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644p",  {"m644p"},        {"1E960A"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V1, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATtiny24*",   {"t24"},          {"1E910B"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny44*",   {"t44"},          {"1E9207"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny84*",   {"t84"},          {"1E930C"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V3, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"AT90CAN32*",  {"c32"},          {"1E9581"},           32768,  1024, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"AT90CAN64*",  {"c64"},          {"1E9681"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C16, V2, {7, 0x184B7F, 9, 10, 5, L18, H7, X10, K7}, NoSet},
    {"AT90PWM316",  {"pwm316"},       {"1E9483"},           16384,  512,  128, 4, 1, 6,  TMapFuseFrame,   B6, C23, V4, {6, 0x180B7F, 9, 9, 5, L18, H10, X14, K7}, NoSet},
// Current parts. The board has no set-up of its own for them: each row takes the option set
// (mask, capabilities and so the mode and option bytes of the board's set-up command, and
// the delays) of the sibling named here, whose programming interface it shares.
//   New rows                                      Option set of
//   ATmega8A, ATmega16A, ATmega32A, ATmega64A,    ATmega8, ATmega16, ATmega32, ATmega64,
//   ATmega128A (same dies, same signatures)       ATmega128
//   ATmega48A/48P/48PA                            ATmega48
//   ATmega88A/88P/88PA, ATmega168A/168P/168PA,    ATmega88, ATmega168 (0x180B7F)
//   ATmega328, ATmega328P, ATmega328PB,
//   ATmega8U2/16U2/32U2, AT90USB82/162
//   ATmega164A/164PA, ATmega324A/324PA/324PB,     ATmega164p, ATmega644p (0x184B7F)
//   ATmega644A/644PA, ATmega1284/1284P,
//   ATmega16U4/32U4, AT90USB646/647/1286/1287
//   ATmega165A/165PA, ATmega169A/169PA,           ATmega165, ATmega169, ATmega325,
//   ATmega325A/325PA, ATmega329A/329PA,           ATmega329, ATmega645, ATmega649
//   ATmega645A/645P, ATmega649A/649P
//   ATtiny13A, ATtiny2313A, ATtiny4313            ATtiny13, ATtiny2313
//   ATtiny24A/44A/84A, ATtiny441/841, ATtiny1634  ATtiny24*, ATtiny44*, ATtiny84* (0x184B7F)
//   ATtiny261/461/861 (and A), ATtiny48/88,       ATtiny25, ATtiny45, ATtiny85 (0x180B7F)
//   ATtiny87/167
// Parts that share a signature with an older row come after it, so a signature still names
// the older row; the newer row accepts the same signature when it is the one selected.
    {"ATmega8A",    {"m8a"},          {"1E9307"},           8192,   512,  64,  0, 4, 6,  TMapFuseFrame,   B1, C5,  V_, {6, 0x00893F, 9, 9, 5, L14, H2, X_, K7}, NoSet},
    {"ATmega16A",   {"m16a"},         {"1E9403"},           16384,  512,  128, 0, 4, 7,  TMapFuseFrame,   B5, C5,  V_, {7, 0x04097F, 9, 9, 5, L14, H5, X_, K8}, NoSet},
    {"ATmega32A",   {"m32a"},         {"1E9502"},           32768,  1024, 128, 0, 4, 7,  TMapFuseFrame,   B2, C6,  V_, {7, 0x00893F, 9, 10, 5, L14, H5, X_, K7}, NoSet},
    {"ATmega64A",   {"m64a"},         {"1E9602"},           65536,  2048, 256, 0, 4, 7,  TMapFuseFrame,   B3, C8,  V_, {23, 0x008B3F, 9, 16, 5, L14, H5, X2, K7}, NoSet},
    {"ATmega128A",  {"m128a"},        {"1E9702"},           131072, 4096, 256, 0, 4, 7,  TMapFuseFrame,   B4, C5,  V_, {7, 0x008B3F, 9, 9, 5, L14, H5, X3, K7}, NoSet},
    {"ATmega48A",   {"m48a"},         {"1E9205"},           4096,   256,  64,  4, 1, 22, TMapFuseFrame,   B_, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X8, K10}, NoSet},
    {"ATmega48P",   {"m48p"},         {"1E920A"},           4096,   256,  64,  4, 1, 22, TMapFuseFrame,   B_, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X8, K10}, NoSet},
    {"ATmega48PA",  {"m48pa"},        {"1E920A"},           4096,   256,  64,  4, 1, 22, TMapFuseFrame,   B_, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X8, K10}, NoSet},
    {"ATmega88A",   {"m88a"},         {"1E930A"},           8192,   512,  64,  4, 1, 22, TMapFuseFrame,   B1, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega88P",   {"m88p"},         {"1E930F"},           8192,   512,  64,  4, 1, 22, TMapFuseFrame,   B1, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega88PA",  {"m88pa"},        {"1E930F"},           8192,   512,  64,  4, 1, 22, TMapFuseFrame,   B1, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega168A",  {"m168a"},        {"1E9406"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B5, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega168P",  {"m168p"},        {"1E940B"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B5, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega168PA", {"m168pa"},       {"1E940B"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B5, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H10, X9, K7}, NoSet},
    {"ATmega328",   {"m328"},         {"1E9514"},           32768,  1024, 128, 4, 1, 22, TMapFuseFrame,   B6, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H11, X12, K7}, NoSet},
    {"ATmega328P",  {"m328p"},        {"1E950F"},           32768,  1024, 128, 4, 1, 22, TMapFuseFrame,   B6, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H11, X12, K7}, NoSet},
    {"ATmega328PB", {"m328pb"},       {"1E9516"},           32768,  1024, 128, 4, 1, 22, TMapFuseFrame,   B6, C14, V6, {22, 0x180B7F, 9, 9, 5, L18, H11, X17, K7}, NoSet},
    {"ATmega164A",  {"m164a"},        {"1E940F"},           16384,  512,  128, 4, 1, 7,  TMapFuseFrame,   B5, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega164PA", {"m164pa"},       {"1E940A"},           16384,  512,  128, 4, 1, 7,  TMapFuseFrame,   B5, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega324A",  {"m324a"},        {"1E9515"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega324PA", {"m324pa"},       {"1E9511"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644A",  {"m644a"},        {"1E9609"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega644PA", {"m644pa"},       {"1E960A"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1284",  {"m1284"},        {"1E9706"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega1284P", {"m1284p"},       {"1E9705"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X12, K7}, NoSet},
    {"ATmega8U2",   {"m8u2"},         {"1E9389"},           8192,   512,  128, 4, 1, 22, TMapFuseFrame,   B6, C24, V7, {22, 0x180B7F, 9, 9, 5, L20, H12, X16, K7}, NoSet},
    {"ATmega16U2",  {"m16u2"},        {"1E9489"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B6, C24, V7, {22, 0x180B7F, 9, 9, 5, L20, H12, X16, K7}, NoSet},
    {"ATmega32U2",  {"m32u2"},        {"1E958A"},           32768,  1024, 128, 4, 1, 22, TMapFuseFrame,   B6, C24, V7, {22, 0x180B7F, 9, 9, 5, L20, H12, X16, K7}, NoSet},
    {"ATmega16U4",  {"m16u4"},        {"1E9488"},           16384,  512,  128, 4, 1, 7,  TMapFuseFrame,   B6, C24, V5, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"ATmega32U4",  {"m32u4"},        {"1E9587"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C24, V5, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"ATmega324PB", {"m324pb"},       {"1E9517"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C21, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X17, K7}, NoSet},
    {"AT90USB82",   {"usb82"},        {"1E9382"},           8192,   512,  128, 4, 1, 22, TMapFuseFrame,   B6, C24, V_, {22, 0x180B7F, 9, 9, 5, L20, H12, X16, K7}, NoSet},
    {"AT90USB162",  {"usb162"},       {"1E9482"},           16384,  512,  128, 4, 1, 22, TMapFuseFrame,   B6, C24, V_, {22, 0x180B7F, 9, 9, 5, L20, H12, X16, K7}, NoSet},
    {"AT90USB646",  {"usb646"},       {"1E9682"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C24, V_, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"AT90USB647",  {"usb647"},       {"1E9682"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C24, V_, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"AT90USB1286", {"usb1286"},      {"1E9782"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C24, V_, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"AT90USB1287", {"usb1287"},      {"1E9782"},           131072, 4096, 256, 8, 1, 7,  TMapFuseFrame,   B4, C24, V_, {7, 0x184B7F, 9, 9, 5, L20, H6, X15, K7}, NoSet},
    {"ATmega165A",  {"m165a"},        {"1E9410"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H6, X10, K7}, NoSet},
    {"ATmega165PA", {"m165pa"},       {"1E9407"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H6, X10, K7}, NoSet},
    {"ATmega169A",  {"m169a"},        {"1E9411"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C11, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega169PA", {"m169pa"},       {"1E9405"},           16384,  512,  128, 4, 1, 23, TMapFuseFrame,   B5, C11, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega325A",  {"m325a"},        {"1E9505"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega325PA", {"m325pa"},       {"1E950D"},           32768,  1024, 128, 4, 1, 23, TMapFuseFrame,   B6, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega329A",  {"m329a"},        {"1E9503"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega329PA", {"m329pa"},       {"1E950B"},           32768,  1024, 128, 4, 1, 7,  TMapFuseFrame,   B6, C17, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega645A",  {"m645a"},        {"1E9605"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega645P",  {"m645p"},        {"1E960D"},           65536,  2048, 256, 8, 1, 23, TMapFuseFrame,   B4, C15, V6, {7, 0x184B7F, 9, 10, 5, L18, H7, X6, K7}, NoSet},
    {"ATmega649A",  {"m649a"},        {"1E9603"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C17, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATmega649P",  {"m649p"},        {"1E960B"},           65536,  2048, 256, 8, 1, 7,  TMapFuseFrame,   B4, C17, V6, {7, 0x184B7F, 9, 9, 5, L18, H6, X11, K7}, NoSet},
    {"ATtiny13A",   {"t13a"},         {"1E9007"},           1024,   64,   32,  4, 2, 22, TMapFuseFrame,   B_, C12, V_, {22, 0x18097F, 9, 9, 5, L19, H8, X7, K5}, NoSet},
    {"ATtiny2313A", {"t2313a"},       {"1E910A"},           2048,   128,  32,  4, 2, 22, TMapFuseFrame,   B_, C13, V6, {22, 0x18097F, 9, 9, 5, L18, H9, X8, K5}, NoSet, 5},
    {"ATtiny4313",  {"t4313"},        {"1E920D"},           4096,   256,  64,  4, 2, 22, TMapFuseFrame,   B_, C13, V6, {22, 0x18097F, 9, 9, 5, L18, H9, X8, K5}, NoSet, 5},
    {"ATtiny24A",   {"t24a"},         {"1E910B"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C22, V6, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny44A",   {"t44a"},         {"1E9207"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V6, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny84A",   {"t84a"},         {"1E930C"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C22, V6, {6, 0x184B7F, 9, 9, 5, L18, H10, X13, K11}, NoSet},
    {"ATtiny441",   {"t441"},         {"1E9215"},           4096,   256,  16,  4, 1, 6,  TMapFuseFrame,   B_, C29, V6, {6, 0x184B7F, 9, 9, 5, L22, H10, X13, K11}, NoSet},
    {"ATtiny841",   {"t841"},         {"1E9315"},           8192,   512,  16,  4, 1, 6,  TMapFuseFrame,   B_, C29, V6, {6, 0x184B7F, 9, 9, 5, L22, H10, X13, K11}, NoSet},
    {"ATtiny1634",  {"t1634"},        {"1E9412"},           16384,  256,  32,  4, 1, 6,  TMapFuseFrame,   B_, C28, V6, {6, 0x184B7F, 9, 9, 5, L22, H10, X13, K11}, NoSet},
    {"ATtiny261",   {"t261"},         {"1E910C"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny261A",  {"t261a"},        {"1E910C"},           2048,   128,  32,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny461",   {"t461"},         {"1E9208"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny461A",  {"t461a"},        {"1E9208"},           4096,   256,  64,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny861",   {"t861"},         {"1E930D"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny861A",  {"t861a"},        {"1E930D"},           8192,   512,  64,  4, 1, 6,  TMapFuseFrame,   B_, C25, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny48",    {"t48"},          {"1E9209"},           4096,   64,   64,  4, 1, 6,  TMapFuseFrame,   B_, C26, V6, {6, 0x180B7F, 9, 9, 5, L21, H10, X13, K5}, NoSet},
    {"ATtiny88",    {"t88"},          {"1E9311"},           8192,   64,   64,  4, 1, 6,  TMapFuseFrame,   B_, C26, V6, {6, 0x180B7F, 9, 9, 5, L21, H10, X13, K5}, NoSet},
    {"ATtiny87",    {"t87"},          {"1E9387"},           8192,   512,  128, 4, 1, 6,  TMapFuseFrame,   B_, C27, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
    {"ATtiny167",   {"t167"},         {"1E9487"},           16384,  512,  128, 4, 1, 6,  TMapFuseFrame,   B_, C27, V6, {6, 0x180B7F, 9, 9, 5, L18, H10, X13, K5}, NoSet},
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
    {L20, "efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01011110"},
    {L21, "efSR11BA", "efSR11BA", "ACA0XX??", "5000XX??", "01101110"},
    {L22, "ef1RFCBA", "ef1RFCBA", "ACA0XX??", "5000XX??", "01100010"},
};

// These rows use the columns named above LowFuses. The maps and the default value run from bit 7
// on the left to bit 0 on the right, so H3 with 11011001 is 0xD9: bit 7, under the letter a, is 1
// and therefore unprogrammed, while P and O at bits 2 and 1 are 0 and programmed. H2, H3 and H4
// share that default and differ only in the letter at bit 7. Rows are shared between devices: H5
// serves ATmega16, ATmega32, ATmega64, ATmega128 and their A versions, so a change made for one
// chip reaches the others too.
constexpr TDescriptorRow HighFuses[] = {
    {H1,  "111DKQIH", "111DKQIH", "ACA8XX??", "5808XX??", "11110111"},
    {H2,  "D+0!QPON", "D+0!QPON", "ACA8XX??", "5808XX??", "11011001"},
    {H3,  "a+0!QPON", "a+0!QPON", "ACA8XX??", "5808XX??", "11011001"},
    {H4,  "b+0!QPON", "b+0!QPON", "ACA8XX??", "5808XX??", "11011001"},
    {H5,  "GZ0!QPON", "GZ0!QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H6,  "GZK+QPON", "GZK+QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H7,  "GZ0+QPON", "GZ0+QPON", "ACA8XX??", "5808XX??", "10011001"},
    {H8,  "111jkhgD", "xxxjkhgD", "ACA8XX??", "5808XX??", "11111111"},
    {H9,  "kQK+ihgD", "kQK+ihgD", "ACA8XX??", "5808XX??", "11011111"},
    {H10, "DkK+Qihg", "DkK+Qihg", "ACA8XX??", "5808XX??", "11011111"},
    {H11, "DkK+QPON", "DkK+QPON", "ACA8XX??", "5808XX??", "11011001"},
    {H12, "kDK+QPON", "kDK+QPON", "ACA8XX??", "5808XX??", "11011001"},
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
    {X15, "1111wihg", "1111wihg", "ACA4XX??", "5008XX??", "11110011"},
    {X16, "1111wihg", "1111wihg", "ACA4XX??", "5008XX??", "11110100"},
    {X17, "1111yihg", "1111yihg", "ACA4XX??", "5008XX??", "11110111"},
};

// The write and read maps can put the same lock bit in different places. K1, K4 and K6 write U and
// T at bits 2 and 1 but read T at bit 7 and U at bit 6. With T alone programmed, the byte to write
// is 11111101 (0xFD), while the byte read back starts with 01. Comparing the two bytes directly
// would report a mismatch, so the letters have to be matched through their maps. The commands
// differ between rows as well: K7 and K8 have equal maps, but K7 writes with ACFF and K8 with
// ACE0.
constexpr TDescriptorRow LockBits[] = {
    {K1,  "11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"},
    {K2,  "11111UT1", "11111UT1", "AC??XXXX", "58XXXX??", "11111111"},
    {K3,  "11111UT1", "xxxxxUTx", "AC??XXXX", "58XXXX??", "11111111"},
    {K4,  "11111UT1", "TUxxxxxx", "AC??XXXX", "58XXXX??", "11111111"},
    {K5,  "111111UT", "xxxxxxUT", "ACFFXX??", "5800XX??", "11111111"},
    {K6,  "11111UT1", "TUxxxxxx", "AC??XXXX", "58XXXX??", "11111111"},
    {K7,  "11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"},
    {K8,  "11YXWVUT", "xxYXWVUT", "ACE0XX??", "5800XX??", "11111111"},
    {K9,  "11YXWVUT", "xxYXWVUT", "ACFFXX??", "580000??", "11111111"},
    {K10, "111111UT", "xxXXXXUT", "ACFFXX??", "5800XX??", "11111111"},
    {K11, "111111UT", "111111UT", "ACFFXX??", "5800XX??", "11111111"},
};

// clang-format on

// Each table is indexed by id - 1, so a row out of place is a build error.
template <std::size_t N> constexpr bool InIdOrder(const TDescriptorRow (&rows)[N]) {
    // N is deduced from the reference to the array, so the loop covers the table's real length and
    // no separate count can drift away from it.
    for (std::size_t i = 0; i < N; ++i) {
        // Ids count from 1 while the index counts from 0, hence the + 1. If the rows of L5 and L6
        // changed places, index 4 would hold id 6, and 6 != 5 stops the build. A repeated id fails
        // in the same way: a second L5 at index 5 gives 5 != 6. A gap in the ids is caught at the
        // first row after it.
        if (rows[i].Id != i + 1)
            return false;
    }
    // Getting here proves that the ids are exactly 1 to N without gaps or repeats. It says nothing
    // about whether N is large enough, since a table that lost its last rows still passes. The
    // size checks below cover that.
    return true;
}
// Both halves are needed. If the last row were dropped, ids 1 to 21 would still be in order, but
// the size of 21 would no longer equal L22. Without the size test, a device that names L22 would
// lead to index 21, one past the end of the shortened array. A new row goes at the end, and the
// constant on this line moves on with it.
static_assert(InIdOrder(LowFuses) && std::size(LowFuses) == L22);
// The order matters more than the grouping here: a new high-fuse layout is appended after H12 even
// when it resembles an earlier row. Inserting it beside its relative would shift the later rows
// away from their ids, and the device rows that name those ids would pick up a neighbour's
// descriptor if this check did not stop the build.
static_assert(InIdOrder(HighFuses) && std::size(HighFuses) == H12);
// Rows can differ in nothing but the default and still need separate ids. X15 and X16 have the
// same maps and commands, but their defaults are 11110011 (0xF3) and 11110100 (0xF4). Merging them
// to save a row would give some devices the wrong default, and this check could not notice,
// because it looks at ids and length and not at contents.
static_assert(InIdOrder(ExtFuses) && std::size(ExtFuses) == X17);
// The four tables number their rows independently, so L5, H5, X5 and K5 each sit at index 4 of
// their own table. InIdOrder compares the number alone. A row copied here from another table would
// pass as long as its number fits the position, so the letter in front of the id has to be checked
// by eye.
static_assert(InIdOrder(LockBits) && std::size(LockBits) == K11);
// The exact count makes adding or removing a device a deliberate step, because a row lost or
// doubled while editing the table stops the build. Update the number together with the table. The
// name orders below take their length from Devices and need no edit. The count does not protect
// the position of a row, which matters where two devices share a signature.
static_assert(std::size(Devices) == 131);
// This limit is separate from the exact count above, which is edited whenever a device is added.
// With 256 rows the highest index is 255 and still fits a byte. A 257th row would have index 256,
// which the explicit cast in RowsInOrder would turn into 0 without a complaint from the compiler,
// so the first device would be listed twice and the new one not at all. Going beyond the limit
// means widening the element type here and in DeviceRowsByName.
static_assert(std::size(Devices) <= 256); // DeviceRowsByName holds byte indexes
// NoSet is accepted as the second option set but not as the first, since the first also supplies
// the delays of the device. A device with a single set, such as ATtiny26, therefore lists it first
// and puts NoSet after it. One row that breaks this is enough to stop the build.
static_assert(std::ranges::none_of(Devices,
                                   [](const TDeviceRow& row) { return row.First == NoSet; }));

// Sorted once by the compiler: ties fall back to the row order, so each is the stable order.
template <class TLess> constexpr auto RowsInOrder(TLess less) {
    // The length comes from Devices, so both name orders grow with the table. The elements are row
    // numbers of one byte each, not copies of the rows.
    std::array<std::uint8_t, std::size(Devices)> order{};
    // The list starts as 0, 1, 2 and so on up to the last row. Sorting only rearranges these
    // values, so each row number appears exactly once in the result, and no device can be lost or
    // doubled by the sort.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint8_t>(i);
    // The row numbers are sorted and Devices itself stays as written. That matters because the
    // position of a row in Devices decides which device a shared signature names; sorting the rows
    // themselves would destroy that rule. The parameters a and b are row numbers, so both have to
    // be looked up in Devices before their names can be compared. std::ranges::sort does not
    // promise to keep equal elements in their original order, so the comparison has to settle ties
    // itself.
    std::ranges::sort(order, [less](std::uint8_t a, std::uint8_t b) {
        // Only the main name takes part. Aliases do not influence the position, so ATmega8 is
        // placed by that name and not by m8.
        if (less(Devices[a].Name, Devices[b].Name))
            return true;
        // This point is reached when the name of a does not come before that of b, so the names
        // are either equal or the other way round. The second call with swapped arguments tells
        // these cases apart. Suppose rows 40 and 70 had names that compare equal: for (40, 70)
        // neither name is less and 40 < 70 gives true, while (70, 40) gives false. The test must
        // stay a strict <, because a sort comparison has to return false when an element is
        // compared with itself.
        return !less(Devices[b].Name, Devices[a].Name) && a < b;
    });
    // The array is returned by value and becomes the initial value of the two constants below, so
    // no sorting is left for run time.
    return order;
}
// Declaring the result constexpr forces the sort to run during the build, which also means that
// LessText must be usable in a constant expression. The array has static storage, so a span onto
// it stays valid for the whole run of the program.
constexpr auto ByName = RowsInOrder(LessText);
// This holds the same row numbers as ByName, and the comparison passed in is the sole difference.
// A position in one list does not carry over to the other: entry 10 here and entry 10 in ByName
// may be different devices. To remember a device across a change of order, keep the row number
// stored in the entry and not the place where it was found.
constexpr auto ByNaturalName = RowsInOrder(LessNatural);

} // namespace

// The rows come in the order in which they are written, and callers may rely on it. Signature
// 1E9307, for example, belongs to both ATmega8 and ATmega8A, and 1E9103 to both ATtiny22 and
// AT90S2343. A search from the front that stops at the first match finds ATmega8 and ATtiny22. A
// search from the back, or through one of the name orders, could give a different answer for the
// same chip.
std::span<const TDeviceRow> DeviceRows() {
    // The span points straight at the constant table and copies nothing. The table is never
    // destroyed or moved while the program runs, so references to single rows may be kept, and the
    // const element type prevents changes through them.
    return Devices;
}
// The result holds row numbers, not devices: each value is an index into DeviceRows(). A value of
// 14 means the row of ATmega8, because ATtiny12 is row 0. A caller showing a sorted list walks
// this span and looks up each value there. Using the loop counter as the index instead would bring
// back the unsorted table order.
std::span<const std::uint8_t> DeviceRowsByName(TNameOrder order) {
    // Natural is the one value tested, and anything else falls through to ByName. A further value
    // added to TNameOrder would compile without a branch of its own here and would quietly get the
    // plain text order.
    if (order == TNameOrder::Natural)
        return ByNaturalName;
    // Both branches return a view of a static array of the same length, so a caller can switch
    // between the orders without resizing anything or holding on to an earlier result.
    return ByName;
}
// The row for an id stands at index id - 1, so L18 is at index 17. L_ heads no row of this table:
// a device such as AT90S1200 that carries it has no low-fuse descriptor, and that case must be
// dealt with before the subtraction. Take the id from the option set in use, not from the device
// as a whole, because two sets of one device can differ. ATtiny12 names L1 in its first set and L2
// in its second.
std::span<const TDescriptorRow> LowFuseRows() {
    // Some rows share maps and commands and are still distinct: L18 and L20 differ in the default
    // alone, 01100010 (0x62) against 01011110 (0x5E).
    return LowFuses;
}
// A letter in a map identifies a fuse, but its place is known only from the row. D is at bit 7 in
// H10, at bit 6 in H12 and at bit 0 in H9, so no fixed bit number may be tied to it. Upper and
// lower case are different fuses: H11 has both k at bit 6 and K at bit 5, and a lookup that
// ignored case would confuse the two.
std::span<const TDescriptorRow> HighFuseRows() {
    // H_ has no row here, so devices whose option set carries it, such as ATtiny12, offer nothing
    // to look up in this table.
    return HighFuses;
}
// The same fuse letters can sit in different bytes on related devices. ATmega168 uses H10 with X9,
// which puts i, h and g in the high byte and P, O and N in the extended byte. ATmega328 uses H11
// with X12, where the two groups have changed places. Code looking for a letter has to search the
// descriptors of the selected device and cannot assume which byte holds it.
std::span<const TDescriptorRow> ExtFuseRows() {
    // X1 and X4 use the commands ACA8 and 5808, the same as the rows of HighFuses, while the other
    // rows here use ACA4 and 5008. This does not clash, because ATmega323 and ATmega163, which
    // name X1 and X4, carry H_ in the high-fuse column. Pairing X1 or X4 with a real high-fuse row
    // would make two descriptors address the same byte of the chip.
    return ExtFuses;
}
// The number of lock bits varies by row: K5 has just U and T at bits 1 and 0, while K7 has six
// letters from Y at bit 5 down to T at bit 0. ATtiny28 carries K_, which has no row here, so a
// caller must allow for a device without a lock-bit descriptor.
std::span<const TDescriptorRow> LockBitsRows() {
    // K7 is shared by a large part of the device table, from ATmega8 to AT90USB1287. A chip that
    // needs a different map or command should get a new row at the end with its own id, as an edit
    // to K7 would change all of those devices at once.
    return LockBits;
}

} // namespace zel::devicetable
