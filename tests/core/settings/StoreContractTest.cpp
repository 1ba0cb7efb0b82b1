// The same store tests against every persistent form: the INI file, the registry file and
// the in-memory registry.
#include "common/TempFolder.h"

#include "StoreEntries.h"
#include "platform/RegistryFile.h"
#include "settings/ISPSettings.h"
#include "settings/IniFile.h"
#include "settings/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace zel;

namespace {

class TBackend {
public:
    virtual ~TBackend() = default;
    virtual std::string Path() const = 0;
    virtual bool UseIni() const = 0;
    virtual IRegistry* Reg() { return nullptr; }
    // Drops what is held in memory and reads the persistent form again.
    virtual void Reopen() {}
    // Content written by someone else before the test's save.
    virtual void Plant(const std::string& section, const std::string& ident,
                       const std::string& value) = 0;
    virtual std::vector<std::string> StoredSections() = 0;
};

class TIniBackend : public TBackend {
public:
    explicit TIniBackend(std::string file) : file_(std::move(file)) {}
    std::string Path() const override { return file_; }
    bool UseIni() const override { return true; }
    void Plant(const std::string& section, const std::string& ident,
               const std::string& value) override {
        TIniFile ini(file_);
        ini.WriteString(section, ident, value);
        ini.UpdateFile(PlainFileStore());
    }
    std::vector<std::string> StoredSections() override { return TIniFile(file_).ReadSections(); }

private:
    std::string file_;
};

class TRegistryBackend : public TBackend {
public:
    std::string Path() const override { return std::string(EnvironmentRegistryPath); }
    bool UseIni() const override { return false; }
    void Plant(const std::string& section, const std::string& ident,
               const std::string& value) override {
        Reg()->WriteString(Path() + "\\" + section, ident, value);
        Reg()->Flush();
    }
    std::vector<std::string> StoredSections() override {
        Reopen();
        return Reg()->GetKeyNames(Path());
    }
};

class TMemoryBackend : public TRegistryBackend {
public:
    IRegistry* Reg() override { return &reg_; }

private:
    TMemoryRegistry reg_;
};

class TFileBackend : public TRegistryBackend {
public:
    TFileBackend() { Reopen(); }
    IRegistry* Reg() override { return reg_.get(); }
    void Reopen() override {
        reg_.reset();
        reg_ = std::make_unique<platform::TRegistryFile>(); // under XDG_CONFIG_HOME
    }

private:
    std::unique_ptr<platform::TRegistryFile> reg_;
};

struct TBackendKind {
    const char* name;
    std::function<std::unique_ptr<TBackend>(const test::TTempFolder&)> make;
};

const TBackendKind kinds[] = {
    {"IniFile",
     [](const test::TTempFolder& t) { return std::make_unique<TIniBackend>(t.File("job.prj")); }},
    {"RegistryFile", [](const test::TTempFolder&) { return std::make_unique<TFileBackend>(); }},
    {"MemoryRegistry", [](const test::TTempFolder&) { return std::make_unique<TMemoryBackend>(); }},
};

void PrintTo(const TBackendKind& kind, std::ostream* os) {
    *os << kind.name;
}

using test::Describe;

class StoreContract : public ::testing::TestWithParam<TBackendKind> {
protected:
    test::TTempFolder temp; // first: XDG_CONFIG_HOME is set before the backend opens
    std::unique_ptr<TBackend> b = GetParam().make(temp);

    TISPSettings Fresh() { return TISPSettings(b->Reg()); }
    void Save(TISPSettings& s, std::uint8_t store) { s.SaveStore(b->Path(), b->UseIni(), store); }
    void Load(TISPSettings& s, std::uint8_t store) { s.LoadStore(b->Path(), b->UseIni(), store); }
};

TEST_P(StoreContract, SavedStoreReadsBackAsTextInOrder) {
    TISPSettings s = Fresh();
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "AT90S2313"); // other store: not written
    s.PutSetting("ZEL-ISP", "RESETDELAY", EnvironmentStore, 50);
    s.PutSetting("ZEL-ISP", "PARTIALWRITE", EnvironmentStore, true);
    s.PutSetting("ENVIRONMENT", "LASTPROJECT", EnvironmentStore,
                 "C:\\Jobs\\a=b; \"quoted\" #x.prj");
    s.PutSetting("ENVIRONMENT", "ECRregister", EnvironmentStore, 0);
    s.PutSetting("ENVIRONMENT", "EMPTY", EnvironmentStore, "");
    s.PutSetting("Prüfung", "Größe", EnvironmentStore, "äöü €");
    Save(s, EnvironmentStore);
    b->Reopen();

    TISPSettings r = Fresh();
    Load(r, EnvironmentStore);
    EXPECT_EQ(Describe(r), (std::vector<std::string>{
                               "ENVIRONMENT/LASTDEVICE:1=ATmega8",
                               "ENVIRONMENT/LASTPROJECT:1=C:\\Jobs\\a=b; \"quoted\" #x.prj",
                               "ENVIRONMENT/ECRregister:1=0",
                               "ENVIRONMENT/EMPTY:1=",
                               "ZEL-ISP/RESETDELAY:1=50",
                               "ZEL-ISP/PARTIALWRITE:1=True",
                               "Prüfung/Größe:1=äöü €",
                           }));
    for (const auto& e : r.Entries())
        EXPECT_TRUE(e.Value.IsText()) << e.Ident;
}

TEST_P(StoreContract, SaveErasesEverySectionFirst) {
    b->Plant("OLDHARDWARE", "BASEPORT", "888");
    b->Plant("ENVIRONMENT", "STALE", "x");
    TISPSettings s = Fresh();
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    Save(s, EnvironmentStore);
    EXPECT_EQ(b->StoredSections(), std::vector<std::string>{"ENVIRONMENT"});

    TISPSettings r = Fresh();
    Load(r, EnvironmentStore);
    EXPECT_EQ(Describe(r), std::vector<std::string>{"ENVIRONMENT/LASTDEVICE:1=ATmega8"});

    // A second save with nothing in the store leaves nothing.
    TISPSettings empty = Fresh();
    Save(empty, EnvironmentStore);
    EXPECT_TRUE(b->StoredSections().empty());
}

TEST_P(StoreContract, LoadReplacesTheStoreAndKeepsOtherTags) {
    b->Plant("PROJECT", "Version", "2");
    b->Plant("CONFIG", "DEVICE", "ATmega16");
    b->Reopen();
    TISPSettings s = Fresh();
    s.PutSetting("CONFIG", "FLASHFILE", ProjectStore, "old.hex"); // from the last project
    s.PutSetting("PROJECT", "Version", EnvironmentStore, 1);      // moved there by a load
    Load(s, ProjectStore);
    EXPECT_EQ(Describe(s),
              (std::vector<std::string>{"PROJECT/Version:1=2", "CONFIG/DEVICE:0=ATmega16"}));
}

TEST_P(StoreContract, NamesDifferingOnlyInCaseShareOneStoredValue) {
    TISPSettings s = Fresh();
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    s.PutSetting("config", "device", ProjectStore, "ATmega16");
    Save(s, ProjectStore);
    b->Reopen();
    TISPSettings r = Fresh();
    Load(r, ProjectStore);
    // The stored names keep their first spelling; the later write gave the value.
    EXPECT_EQ(Describe(r), std::vector<std::string>{"CONFIG/DEVICE:0=ATmega16"});
}

TEST_P(StoreContract, NothingStoredLoadsNothing) {
    TISPSettings s = Fresh();
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    Load(s, ProjectStore);
    EXPECT_EQ(Describe(s), std::vector<std::string>{"ENVIRONMENT/LASTDEVICE:1=ATmega8"});
}

INSTANTIATE_TEST_SUITE_P(Forms, StoreContract, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
