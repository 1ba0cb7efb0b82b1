#include "settings/SettingValue.h"

#include "base/TextCase.h"

#include <charconv>

namespace zel {

namespace {

bool tryStrToInt(std::string_view text, std::int64_t& out) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

std::int64_t StrToInt(std::string_view text) {
    std::int64_t v = 0;
    if (!tryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToIntDef(std::string_view text, std::int64_t def) {
    std::int64_t v = 0;
    return tryStrToInt(text, v) ? v : def;
}

bool StrToBool(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    if (SameText(s, "True"))
        return true;
    if (SameText(s, "False"))
        return false;
    std::int64_t v = 0;
    if (tryStrToInt(s, v))
        return v != 0;
    throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
}

std::string BoolToStr(bool flag) {
    return flag ? "True" : "False";
}

std::string TSettingValue::AsString() const {
    if (auto* s = std::get_if<std::string>(&v_))
        return *s;
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return std::to_string(*i);
    return BoolToStr(std::get<bool>(v_));
}

std::int64_t TSettingValue::AsInteger() const {
    if (auto* s = std::get_if<std::string>(&v_))
        return StrToInt(*s);
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return *i;
    return std::get<bool>(v_) ? 1 : 0;
}

bool TSettingValue::AsBoolean() const {
    if (auto* s = std::get_if<std::string>(&v_))
        return StrToBool(*s);
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return *i != 0;
    return std::get<bool>(v_);
}

} // namespace zel
