#pragma once
// A setting's value: text, integer or boolean. Everything read from the registry or a
// file is text; callers convert when they need a number or a flag.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zel {

// Raised when a text does not convert to the asked type (a value edited by hand).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSettingValue {
public:
    TSettingValue() = default; // empty text
    TSettingValue(std::string text) : v_(std::move(text)) {}
    TSettingValue(std::string_view text) : v_(std::string(text)) {}
    TSettingValue(const char* text) : v_(std::string(text ? text : "")) {}
    TSettingValue(bool flag) : v_(flag) {}
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
        TSettingValue(I number)
        : v_(static_cast<std::int64_t>(number)) {}

    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool IsBoolean() const { return std::holds_alternative<bool>(v_); }

    // Integers in decimal, booleans "True"/"False", text as it is.
    std::string AsString() const;
    // Decimal text (surrounding blanks allowed); a boolean gives 1 or 0. EConvertError otherwise.
    std::int64_t AsInteger() const;
    // "True"/"False" in any letter case, or an integer (0 is False). EConvertError otherwise.
    bool AsBoolean() const;

    friend bool operator==(const TSettingValue&, const TSettingValue&) = default;

private:
    std::variant<std::string, std::int64_t, bool> v_;
};

// The run-time's conversions, also for callers holding plain text.
std::int64_t StrToInt(std::string_view text); // EConvertError when not decimal
std::int64_t StrToIntDef(std::string_view text, std::int64_t def);
bool StrToBool(std::string_view text); // EConvertError when not a flag
std::string BoolToStr(bool flag);      // "True" / "False"

} // namespace zel
