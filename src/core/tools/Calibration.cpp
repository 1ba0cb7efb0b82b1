#include "tools/Calibration.h"

#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "buffers/TextLines.h"
#include "devices/DeviceObj.h"
#include "programmer/ISPProgrammer.h"
#include "settings/ISPSettings.h"

#include <vector>

namespace zel {

namespace {

struct TPlacement {
    THexList* Buffer;
    const char* Name;
    std::int64_t Address;
    std::uint8_t Value;
};

} // namespace

void TCalibrationSettings::Load(const TISPSettings& settings) {
    const auto text = [&](std::string_view ident, std::int64_t def) {
        return StrToIntDef(settings.GetSetting(CalibrationSection, ident, def).AsString(), def);
    };
    const std::int64_t located = text(CalibrationLocatedIdent, ckNotChosen);
    Located = located >= ckNotChosen && located <= ckLoadImmediate ? static_cast<int>(located)
                                                                   : ckNotChosen;
    Location = text(CalibrationLocationIdent, -1);
}

void TCalibrationSettings::Store(TISPSettings& settings) const {
    settings.PutSetting(CalibrationSection, CalibrationLocatedIdent, ProjectStore, Located);
    settings.PutSetting(CalibrationSection, CalibrationLocationIdent, ProjectStore, Location);
}

std::vector<std::uint8_t> CopyCalibration(TISPProgrammer& programmer,
                                          TCalibrationCapabilities capabilities,
                                          const TCalibrationSettings& place, THexList& flash,
                                          THexList& eeprom) {
    const int kind = place.Located;
    if (kind == ckNotChosen || (!capabilities.One && !capabilities.Four))
        return {};
    const bool toFlash = kind == ckEndOfFlash || kind == ckCustomFlash;
    THexList& target = toFlash ? flash : eeprom;
    const char* name = toFlash ? "Flash" : "EEPROM";

    std::vector<TPlacement> writes;
    if (kind == ckLoadImmediate) {
        // LDI r16, c: 1110 cccc 0000 cccc, low byte first.
        const std::uint8_t c = programmer.ReadCalibrationByte();
        writes.push_back({&flash, "Flash", place.Location, static_cast<std::uint8_t>(c & 0x0F)});
        writes.push_back(
            {&flash, "Flash", place.Location + 1, static_cast<std::uint8_t>(0xE0 | (c >> 4))});
    } else {
        if (capabilities.Four) {
            std::string text;
            programmer.ReadCalibrationBytes(4, text);
            const auto n = static_cast<std::int64_t>(text.size() / 2);
            const std::int64_t last = std::max(place.Location, n - 1);
            for (std::int64_t i = 0; i < n; ++i)
                writes.push_back({&target, name, last - (n - 1) + i,
                                  HexPairToByte(std::string_view(text).substr(2 * i, 2))});
        }
        // A device with both reads runs both; the single byte then lands on the address.
        if (capabilities.One)
            writes.push_back({&target, name, place.Location, programmer.ReadCalibrationByte()});
    }
    for (const TPlacement& w : writes) {
        if (w.Address < 0 || w.Address >= w.Buffer->Size()) {
            std::string message = "Calibration byte(s): address ";
            AppendHex(message, static_cast<std::uint32_t>(w.Address), 8);
            throw EISPException(message + " is outside the " + w.Name +
                                " buffer, nothing was written");
        }
    }
    std::vector<std::uint8_t> written;
    for (const TPlacement& w : writes) {
        w.Buffer->SetValue(static_cast<std::uint32_t>(w.Address), w.Value);
        written.push_back(w.Value);
    }
    return written;
}

std::string CalibrationBytesText(std::string_view hexBytes) {
    std::string text = "Calibration Bytes are: ";
    for (std::size_t i = 0; 2 * i + 1 < hexBytes.size(); ++i) {
        text += "\r\n0x0";
        AppendHex(text, static_cast<std::uint32_t>(i), 2);
        text += "=";
        text += hexBytes.substr(2 * i, 2);
    }
    return text;
}

} // namespace zel
