#include "support/TestSupport.h"

#include <QDir>

#include <cstdlib>

void IsolateUserFolders()
{
    static QTemporaryDir home;
    const QByteArray base = home.path().toLocal8Bit();
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

int TFakePrompter::MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons)
{
    Questions.push_back({text, type, buttons});
    if (!Answers.empty()) {
        const int a = Answers.front();
        Answers.erase(Answers.begin());
        return a;
    }
    return (buttons & mbCancel) ? mrCancel : mrOk;
}

TTestServices::TTestServices()
{
    TServices::TOptions o;
    o.SettingsFile = Dir.filePath(QStringLiteral("registry.json"));
    Svc = std::make_unique<TServices>(o);
    auto fake = std::make_unique<TFakePrompter>();
    Fake = fake.get();
    Svc->SetPrompter(std::move(fake));
}

TTestServices::~TTestServices() = default;

QString TTestServices::SettingsFile() const
{
    return Dir.filePath(QStringLiteral("registry.json"));
}

QString TTestServices::TempPath(const QString& name) const
{
    return Dir.filePath(name);
}

// LeakSanitizer reads this when the tests run under it: the HEVC encoder
// that some tests use to make their HEIC pictures keeps a few buffers until
// the process ends. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

// The JPEG library that Qt's image plugin loads at run time keeps
// thread-local data; the sanitizer's bookkeeping of such blocks from
// __tls_get_addr misreads it and its leak scan crashes at exit. Without
// the interception the scan still runs and reports every leak; it only
// no longer takes those blocks as roots.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
