#include "tools/SerialNumbers.h"

#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "settings/ISPSettings.h"

#include <algorithm>

namespace zel {

namespace {

int ValidChoice(int choice, int count) {
    return choice >= 0 && choice < count ? choice : 0;
}

std::int64_t Integer(const TISPSettings& settings, std::string_view ident) {
    return StrToIntDef(settings.GetSetting(SerialSection, ident, 0).AsString(), 0);
}

std::uint32_t Unsigned32(std::int64_t value) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 0xFFFFFFFF));
}

} // namespace

void TSerialNumberSettings::Load(const TISPSettings& settings) {
    Serial = Unsigned32(Integer(settings, SerialNumberIdent));
    Location = Unsigned32(Integer(settings, SerialLocIdent));
    Mode = ValidChoice(static_cast<int>(Integer(settings, SerialModeIdent)), 3);
    Size = ValidChoice(static_cast<int>(Integer(settings, SerialSizeIdent)), 3);
}

void TSerialNumberSettings::Store(TISPSettings& settings) const {
    settings.PutSetting(SerialSection, SerialNumberIdent, ProjectStore, Serial);
    settings.PutSetting(SerialSection, SerialLocIdent, ProjectStore, Location);
    settings.PutSetting(SerialSection, SerialModeIdent, ProjectStore, Mode);
    settings.PutSetting(SerialSection, SerialSizeIdent, ProjectStore, Size);
}

std::uint32_t SerialByteCount(int sizeChoice) {
    return static_cast<std::uint32_t>(ValidChoice(sizeChoice, 3)) + 2;
}

std::uint32_t LastSerial(int sizeChoice) {
    const std::uint32_t bytes = SerialByteCount(sizeChoice);
    return bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

std::string SerialSizeName(int sizeChoice) {
    return std::to_string(SerialByteCount(sizeChoice)) + " Byte";
}

std::string SerialHex(std::uint32_t value, int digits) {
    std::string text;
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

std::vector<std::uint8_t> SerialBytes(std::uint32_t serial, int sizeChoice) {
    if (serial > LastSerial(sizeChoice))
        throw EISPException("Serial Number: " + SerialHex(serial) + " does not fit in " +
                            SerialSizeName(sizeChoice) + ", nothing was stored");
    const std::uint32_t count = SerialByteCount(sizeChoice);
    std::vector<std::uint8_t> bytes(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(serial >> (8 * (count - 1 - i)));
    return bytes;
}

bool SerialLocationValid(std::uint32_t location, int sizeChoice, std::uint32_t bufferSize) {
    return std::uint64_t(location) + SerialByteCount(sizeChoice) <= bufferSize;
}

void StoreSerial(THexList& buffer, const TSerialNumberSettings& settings) {
    const std::vector<std::uint8_t> bytes = SerialBytes(settings.Serial, settings.Size);
    if (!SerialLocationValid(settings.Location, settings.Size, buffer.Size()))
        throw EISPException("Serial Number: location " + SerialHex(settings.Location, 8) +
                            " leaves no room for " + std::to_string(bytes.size()) +
                            " bytes, nothing was stored");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        buffer.SetValue(settings.Location + static_cast<std::uint32_t>(i), bytes[i]);
}

std::uint32_t NextSerial(std::uint32_t serial, int sizeChoice) {
    if (serial >= LastSerial(sizeChoice))
        throw EISPException("Serial Number: " + SerialHex(serial) + " is the last " +
                            SerialSizeName(sizeChoice) +
                            " serial number, the next one would repeat serials");
    return serial + 1;
}

} // namespace zel
