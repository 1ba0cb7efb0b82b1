#pragma once
// A registry that shows a few values in place of the stored ones: the command line's
// hardware, device and port reach the start-up as if the store held them. Writing or
// deleting a value drops its replacement, so what the program saves afterwards is what
// it really chose, and only that reaches the file.

#include "settings/Registry.h"

#include <string>
#include <vector>

namespace zel::session {

class TOverrideRegistry final : public IRegistry {
public:
    explicit TOverrideRegistry(IRegistry& base) : base_(base) {}

    // Reads of value `name` of key `path` give `value` until it is written or deleted.
    void Override(std::string path, std::string name, std::string value);

    bool KeyExists(std::string_view Path) const override;
    void CreateKey(std::string_view Path) override { base_.CreateKey(Path); }
    std::vector<std::string> GetKeyNames(std::string_view Path) const override;
    std::vector<std::string> GetValueNames(std::string_view Path) const override;
    std::optional<std::string> ReadString(std::string_view Path,
                                          std::string_view Name) const override;
    void WriteString(std::string_view Path, std::string_view Name, std::string_view Value) override;
    void DeleteKey(std::string_view Path) override;
    void DeleteValue(std::string_view Path, std::string_view Name) override;
    void DeleteKeyIfEmpty(std::string_view Path) override { base_.DeleteKeyIfEmpty(Path); }
    void Flush() override { base_.Flush(); }
    std::string ReadFailure() const override { return base_.ReadFailure(); }

private:
    struct TOverride {
        std::string Path, Name, Value;
    };
    IRegistry& base_;
    std::vector<TOverride> overrides_;
};

} // namespace zel::session
