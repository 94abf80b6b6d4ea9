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

#include "ui/desktop/compositor_offer.h"
#include "ui/desktop/desktop_text.h"
#include "ui/desktop/font_config_preload.h"
#include "ui/desktop/frame_extents.h"
#include "ui/desktop/screen_scale.h"
#include "ui/desktop/title_bar_owner.h"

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

// A DPI-derived scale comes whole from the toolkit; the other settings are made whole here.
constexpr Qt::HighDpiScaleFactorRoundingPolicy kRounding = Qt::HighDpiScaleFactorRoundingPolicy::Round;

constexpr const char* kScaleFactorVariable = "QT_SCALE_FACTOR";
constexpr const char* kScreenFactorsVariable = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kDpiScalingVariable = "QT_ENABLE_HIGHDPI_SCALING";

// The whole scale chosen for a screen, and the device pixel ratio the toolkit gave it, or
// where the compositor draws the window at its output's exact fractional scale, the ratio
// the toolkit gives the window there once it asks for that scale.
struct ScreenScale {
    QString name;
    double ratio;
    int scale;
    bool fractional = false;
};

// The global scale factor the environment gives, once made whole; 1 where none is given.
double givenGlobalFactor()
{
    bool given = false;
    const double factor = qEnvironmentVariable(kScaleFactorVariable).toDouble(&given);
    return given && factor > 0 ? factor : 1;
}

// A Wayland compositor sets a screen's ratio itself, and the toolkit can only multiply it by
// a factor. Where that ratio is whole, a smaller scale would leave the window smaller than
// at 1 on the screen: the compositor enlarges the buffer by its own scale, not the window's.
bool compositorSetsTheRatio() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// From Qt 6.5 the toolkit asks a compositor for each surface's exact scale, fractions
// included, though only where it lets fractional ratios through; before, it knows only the
// output's scale rounded up, which the compositor then resamples.
constexpr bool kToolkitTakesFractionalScales = QT_VERSION >= QT_VERSION_CHECK(6, 5, 0);

// A compositor's fractional output scale, where a whole scale is drawn on it 1:1: the screen
// at that whole scale. The window's ratio then comes from the output's exact scale, which
// the compositor tells the window only once it is shown, not from the screen's.
std::optional<ScreenScale> exactFractionalScale(const QScreen& screen, const CompositorOffer& told)
{
    const double globalFactor = givenGlobalFactor();
    const QSize units(int(std::lround(screen.geometry().width() * globalFactor)),
                      int(std::lround(screen.geometry().height() * globalFactor)));
    const std::optional<double> outputScale = outputScaleOf(told, screen.name(), units);
    if (!outputScale || *outputScale == std::round(*outputScale))
        return std::nullopt;
    const double ratio = *outputScale * globalFactor;
    const QSize available(int(std::lround(screen.availableGeometry().width() * ratio)),
                          int(std::lround(screen.availableGeometry().height() * ratio)));
    const std::optional<int> scale = exactWholeScaleFor(ratio, available, std::nullopt);
    if (!scale)
        return std::nullopt;
    return ScreenScale{screen.name(), ratio, *scale, true};
}

std::vector<ScreenScale> wholeScales(const CompositorOffer& offer)
{
    std::vector<ScreenScale> scales;
    std::optional<std::optional<QSize>> frame;  // asked for once, and only where a choice is made
    const double globalFactor = givenGlobalFactor();
    const bool exactScalesTaken = kToolkitTakesFractionalScales && compositorSetsTheRatio();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (const std::optional<ScreenScale> exact =
                exactScalesTaken ? exactFractionalScale(*screen, offer) : std::nullopt) {
            scales.push_back(*exact);
            continue;
        }
        const double ratio = screen->devicePixelRatio();
        int scale = 1;
        if (std::lround(ratio) > 1) {
            if (!frame)
                frame = QGuiApplication::platformName() == QLatin1String("xcb") ? frameExtents()
                                                                                : std::nullopt;
            const QSize available(int(std::lround(screen->availableGeometry().width() * ratio)),
                                  int(std::lround(screen->availableGeometry().height() * ratio)));
            scale = wholeScaleFor(ratio, available, *frame);
            const double compositorRatio = ratio / globalFactor;
            if (compositorSetsTheRatio() && compositorRatio == std::round(compositorRatio))
                scale = std::max(scale, int(compositorRatio));
        }
        scales.push_back({screen->name(), ratio, scale});
    }
    return scales;
}

bool asGiven(const std::vector<ScreenScale>& scales)
{
    return std::all_of(scales.begin(), scales.end(), [](const ScreenScale& s) { return s.ratio == s.scale; });
}

// The global factor that brings the ratio of a screen to exactly its whole scale: the ratio is
// the global factor times the screen's own, and a product a little off the whole scale would
// send every paint through a scaling path.
double exactGlobalFactor(const ScreenScale& screen)
{
    const double screenRatio = screen.ratio / givenGlobalFactor();
    const double wanted = screen.scale / screenRatio;
    for (double candidate : {wanted, std::nextafter(wanted, 0.0), std::nextafter(wanted, 2.0 * wanted)}) {
        if (candidate * screenRatio == screen.scale)
            return candidate;
    }
    return wanted;
}

// Each screen's scale by its name, for the toolkit's setting. Qt takes a screen's own factor in
// place of the one it derives from the DPI, so the factors are the whole scales themselves.
QByteArray screenFactors(const std::vector<ScreenScale>& scales)
{
    const bool named = std::none_of(scales.begin(), scales.end(), [](const ScreenScale& s) { return s.name.isEmpty(); });
    QByteArrayList entries;
    for (const ScreenScale& screen : scales)
        entries << (named ? screen.name.toUtf8() + '=' : QByteArray()) + QByteArray::number(screen.scale);
    return entries.join(';');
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

bool fractionalFactor = false;

// Qt reads its scale settings once, while the application is built: where a screen needs
// another scale than the toolkit gave it, a second application is built with those scales.
// On an X server or any screen of the toolkit's own, each screen gets its own whole factor and
// no global one, so no screen's scale is a fraction of another's. A compositor's ratio can
// only be multiplied, by one global factor fitted to the primary screen.
std::unique_ptr<QApplication> rebuildAtScale(std::unique_ptr<QApplication> application, ToolkitArguments& arguments,
                                             const LaunchIds& launchIds, const CompositorOffer& offer)
{
    const std::vector<ScreenScale> scales = wholeScales(offer);
    if (scales.empty() || asGiven(scales))
        return application;
    const bool globalFactorOnly = compositorSetsTheRatio();
    const double factor = globalFactorOnly ? exactGlobalFactor(scales.front()) : 1;
    const QByteArray globalFactor = QByteArray::number(factor, 'g', 17);
    fractionalFactor = factor != std::round(factor);
    application.reset();
    {
        const std::lock_guard lock(heldMutex);
        heldMessages.clear();  // the second build gives them again
    }
    launchIds.giveBack();
    const EnvironmentOverride scale(kScaleFactorVariable, globalFactor);
    std::optional<EnvironmentOverride> screens;
    std::optional<EnvironmentOverride> fromFactorsOnly;
    if (!globalFactorOnly) {
        screens.emplace(kScreenFactorsVariable, screenFactors(scales));
        // Qt passes over a screen factor of 1 unless another screen has one of its own, and
        // would then take the scale from the DPI again: the factors alone decide.
        fromFactorsOnly.emplace(kDpiScalingVariable, "0");
    }
    // Qt 6.8 forgets the rounding policy with the first application: without it, a ratio the
    // toolkit derives from the DPI stays fractional, and the factors chosen above would bring
    // it to a fraction, or below 1.
    // Where the compositor draws the window at a fractional scale, the toolkit asks for it
    // only when fractional ratios are let through.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        globalFactorOnly && scales.front().fractional ? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough : kRounding);
    return std::make_unique<QApplication>(arguments.argc, arguments.argv.data());
}

}  // namespace

std::unique_ptr<QApplication> createApplication(int argc, char* argv[])
{
    const FontConfigPreload fontConfig;
    keepNoToolkitSettings();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(kRounding);
    ToolkitArguments& arguments = toolkitArguments(argc > 0 && argv[0] ? argv[0] : kProgramName);
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    const LaunchIds launchIds;
    const WholeScaleSettings wholeScaleSettings;
    const CompositorOffer offer = askCompositor();
    chooseTitleBarOwner(offer);
    auto application = std::make_unique<QApplication>(arguments.argc, arguments.argv.data());
    rememberDesktopTextSizes();
    application = rebuildAtScale(std::move(application), arguments, launchIds, offer);
    releaseMessages(previous);
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTREL_APP_ID));
    return application;
}

bool toolkitFactorIsFractional() { return fractionalFactor; }
