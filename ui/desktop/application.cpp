#include "ui/desktop/application.h"

#include <QByteArray>
#include <QList>
#include <QScreen>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/desktop/screen_scale.h"

namespace {

constexpr const char* kProgramName = "vantrel";
constexpr const char* kNoWindowLead = "vantrel: the window could not be opened: ";

// Below a device file no folder can ever be made: a settings file looked for there is never
// found, and writing one fails quietly.
constexpr const char* kNoSettingsFolder = "/dev/null/settings";

// Qt's own dialogs keep their history, last folder and view in the toolkit's settings files.
// The program keeps nothing between runs, so every settings location points nowhere. The
// system-wide ones too: an administrator's file would otherwise be read.
void keepNoToolkitSettings()
{
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QString::fromLatin1(kNoSettingsFolder));
    }
}

// QApplication keeps its argc and argv for its whole life, and only one is ever built.
struct ToolkitArguments {
    std::string programName;
    int argc = 1;
    std::array<char*, 2> argv{};
};

ToolkitArguments& toolkitArguments(const char* programName)
{
    static ToolkitArguments arguments;
    arguments.programName = programName;
    arguments.argv = {arguments.programName.data(), nullptr};
    return arguments;
}

// A message Qt gave while the application was being built.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;

// The category of the toolkit's messages about finding and loading platform plugins.
constexpr const char* kPluginLoadingCategory = "qt.qpa.plugin";

// What the toolkit reported when it gave up, on one line. The platform plugin's own
// complaints say what failed ("could not connect to display"). The plugin loader's then
// only follow from them: that the plugin "could not be loaded even though it was found",
// and (Qt 6.5 on) that the X plugin needs libxcb-cursor0, installed or not. They are the
// cause only when nothing else was said: a plugin that could not be found or loaded. Qt's
// last word only says that none could start.
QByteArray noWindowLine(const QString& fatalText)
{
    QStringList causes;
    QStringList loaderReports;
    {
        const std::lock_guard lock(heldMutex);
        for (const HeldMessage& message : heldMessages) {
            if (message.type == QtDebugMsg || message.text.trimmed().isEmpty())
                continue;
            (message.category == kPluginLoadingCategory ? loaderReports : causes) << message.text.simplified();
        }
    }
    const QStringList& reports = causes.isEmpty() ? loaderReports : causes;
    const QString said = reports.isEmpty() ? fatalText.simplified() : reports.join(QStringLiteral("; "));
    return kNoWindowLead + said.toLocal8Bit() + '\n';
}

// Messages are held back while the application is built: a start that fails must print its
// one line only, not the platform plugin's complaints one by one before it.
void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt gives up when no window system can be reached, and would abort right after this.
        std::fputs(noWindowLine(text).constData(), stderr);
        std::_Exit(kNoDisplayExitStatus);
    }
    const std::lock_guard lock(heldMutex);
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

const char* orNull(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

// After a good start the held messages go to the handler that was there before, unchanged.
void releaseMessages(QtMessageHandler previous)
{
    qInstallMessageHandler(previous);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(heldMessages);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                         orNull(message.category));
        previous(message.type, context, message.text);
    }
}

constexpr const char* kScaleFactorVariable = "QT_SCALE_FACTOR";
constexpr const char* kScreenFactorsVariable = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kDpiAdjustmentVariable = "QT_DPI_ADJUSTMENT_POLICY";

// The toolkit's global scale factor that turns the primary screen's device pixel ratio into
// the whole scale chosen for it; none when the ratio is that scale already.
std::optional<double> wholeScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const double ratio = screen->devicePixelRatio();
    const QSize available(int(std::lround(screen->availableGeometry().width() * ratio)),
                          int(std::lround(screen->availableGeometry().height() * ratio)));
    const int scale = wholeScaleFor(ratio, available);
    if (ratio == scale)
        return std::nullopt;
    bool given = false;
    double factor = qEnvironmentVariable(kScaleFactorVariable).toDouble(&given);
    if (!given || factor <= 0)
        factor = 1;
    // The ratio is the global factor times the screen's own; the new factor must bring the
    // product to exactly the whole scale, or every paint would go through a scaling path.
    const double screenRatio = ratio / factor;
    double wanted = scale / screenRatio;
    for (double candidate : {wanted, std::nextafter(wanted, 0.0), std::nextafter(wanted, 2.0 * wanted)}) {
        if (candidate * screenRatio == scale) {
            wanted = candidate;
            break;
        }
    }
    return wanted;
}

// Sets an environment variable for as long as it lives, then gives back what was there.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const QByteArray& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), given_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (wasSet_)
            qputenv(name_, given_);
        else
            qunsetenv(name_);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray given_;
};

// The ids a launcher hands over to end its busy feedback once the window shows. The toolkit
// takes them out of the environment as it connects, so a second build would see none.
class LaunchIds {
public:
    LaunchIds()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (qEnvironmentVariableIsSet(kNames[i]))
                values_[i] = qgetenv(kNames[i]);
        }
    }
    void giveBack() const
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (values_[i])
                qputenv(kNames[i], *values_[i]);
        }
    }

private:
    static constexpr std::array<const char*, 2> kNames = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};
    std::array<std::optional<QByteArray>, kNames.size()> values_;
};

// The factors in a scale setting made whole, as the toolkit rounds a scale it derives from the
// DPI. The setting is one factor, or a list of them separated by ';', each optionally after a
// screen's name and '='.
QByteArray wholeFactors(const QByteArray& setting)
{
    QList<QByteArray> entries = setting.split(';');
    for (QByteArray& entry : entries) {
        const qsizetype nameEnd = entry.lastIndexOf('=');
        bool isNumber = false;
        const double factor = entry.mid(nameEnd + 1).toDouble(&isNumber);
        if (isNumber && factor > 0)
            entry = entry.left(nameEnd + 1) + QByteArray::number(std::max(1L, std::lround(factor)));
    }
    return entries.join(';');
}

// The scale settings of the environment, made whole while the application is built. The
// toolkit leaves those factors as they are, and a fractional one would cost a second build;
// made whole, the first build mostly has the scale the window needs.
class WholeScaleSettings {
public:
    WholeScaleSettings()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (qEnvironmentVariableIsSet(kNames[i]))
                overrides_[i].emplace(kNames[i], wholeFactors(qgetenv(kNames[i])));
        }
    }

private:
    static constexpr std::array<const char*, 2> kNames = {kScaleFactorVariable, kScreenFactorsVariable};
    std::array<std::optional<EnvironmentOverride>, kNames.size()> overrides_;
};

// Qt reads its scale settings once, while the application is built: a scale chosen for the
// screen takes effect in a second one, built with the global factor that gives that scale.
// Text keeps at least its size at scale 1: where a scale was lowered for the screen, Qt would
// shrink the fonts by the part of the desktop's scale it could not give, and the layout is
// made for text of that size.
std::unique_ptr<QApplication> rebuildAtScale(std::unique_ptr<QApplication> application, ToolkitArguments& arguments,
                                             const LaunchIds& launchIds)
{
    const std::optional<double> factor = wholeScaleFactor();
    if (!factor)
        return application;
    application.reset();
    {
        const std::lock_guard lock(heldMutex);
        heldMessages.clear();  // the second build gives them again
    }
    launchIds.giveBack();
    const EnvironmentOverride scale(kScaleFactorVariable, QByteArray::number(*factor, 'g', 17));
    const EnvironmentOverride fonts(kDpiAdjustmentVariable, "AdjustUpOnly");
    return std::make_unique<QApplication>(arguments.argc, arguments.argv.data());
}

}  // namespace

std::unique_ptr<QApplication> createApplication(int argc, char* argv[])
{
    keepNoToolkitSettings();
    // A DPI-derived scale comes whole from the toolkit; the other settings are made whole here.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    ToolkitArguments& arguments = toolkitArguments(argc > 0 && argv[0] ? argv[0] : kProgramName);
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    const LaunchIds launchIds;
    const WholeScaleSettings wholeScaleSettings;
    auto application = std::make_unique<QApplication>(arguments.argc, arguments.argv.data());
    application = rebuildAtScale(std::move(application), arguments, launchIds);
    releaseMessages(previous);
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTREL_APP_ID));
    return application;
}
