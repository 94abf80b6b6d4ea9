#include "files/file_commands.h"

#include <array>
#include <memory>
#include <utility>

#include <QFileInfo>

#include "files/bmp_file.h"
#include "files/native_files.h"
#include "files/png_file.h"
#include "files/tape_file.h"

namespace {

const QString kOpenTitle = QStringLiteral("Please choose file to load");
const QString kSaveTitle = QStringLiteral("Please choose file to save");
const QString kOpenTypes = QStringLiteral("vtl indexed(*.vtl)|*.vtl|ZX attributes(*.atr)|*.atr");
const QString kSaveTypes = QStringLiteral(
    "vtl indexed (*.vtl)|*.vtl|ZX attributes(*.atr)|*.atr|ZX 6912 screen(*.scr)|*.scr|"
    "Bitmap image(*.bmp)|*.bmp|Portable Network Graphics(*.png)|*.png|ZX tape(*.tap)|*.tap");
const QString kLineBreak = QStringLiteral("\r\n");

// Open types by index.
enum class OpenType { Index, Attribute };
constexpr int kOpenTypeCount = 2;

// Save types by index, with the extension each one ensures.
enum class SaveType { Index, Attribute, Screen, Bmp, Png, Tape };
constexpr int kSaveTypeCount = 6;
constexpr std::array<const char*, kSaveTypeCount> kSaveExtensions = {"vtl", "atr", "scr", "bmp", "png", "tap"};

void showWrongSize(FileCommandHost& host)
{
    host.showMessage(QStringLiteral("File size"), QStringLiteral("Wrong size!"));
}

// Missing files and folders count as wrong sizes; the size is known before anything is opened.
bool hasNativeFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.size() == kNativeFileBytes;
}

ReadResult readPicture(OpenType type, const QString& path, Picture& picture)
{
    switch (type) {
    case OpenType::Index:
        return readIndexFile(path, picture);
    case OpenType::Attribute:
        return readAttributeFile(path, picture);
    }
    return ReadResult::CannotOpen;
}

std::unique_ptr<ViewRaster> renderedView(const ViewSource& view)
{
    auto raster = std::make_unique_for_overwrite<ViewRaster>();
    view(*raster);
    return raster;
}

SaveResult writePicture(SaveType type, const QString& path, const Picture& picture, const ViewSource& view)
{
    switch (type) {
    case SaveType::Index:
        return writeIndexFile(path, picture);
    case SaveType::Attribute:
        return writeAttributeFile(path, picture);
    case SaveType::Screen:
        return writeScreenFile(path, picture);
    case SaveType::Bmp:
        return exportBmp(path, *renderedView(view));
    case SaveType::Png:
        return exportPng(path, *renderedView(view));
    case SaveType::Tape:
        return writeTapeFile(path, picture);
    }
    return SaveResult::Failed;
}

// What the user is told when a save did not end as asked; empty for a save that did.
QString saveFailureText(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved:
        return {};
    case SaveResult::Failed:
        return QStringLiteral("cannot write");
    case SaveResult::UnsafeInPlace:
        return QStringLiteral("cannot write in place on a file system that needs new room for every "
                              "overwrite, where a full disk could damage the file; it is unchanged:");
    case SaveResult::LeftLonger:
        return QStringLiteral("the picture was written, but the old file was longer and its end could not "
                              "be cut off:");
    }
    return QStringLiteral("cannot write");
}

// The host shows that the program is busy for as long as this lives.
class BusyWhile {
public:
    explicit BusyWhile(FileCommandHost& host) : host_(host) { host_.setBusy(true); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;
    ~BusyWhile() { host_.setBusy(false); }

private:
    FileCommandHost& host_;
};

ReadResult readChecked(OpenType type, const QString& path, Picture& picture, FileCommandHost& host)
{
    const BusyWhile busy(host);
    if (!hasNativeFileSize(path))
        return ReadResult::WrongSize;
    return readPicture(type, path, picture);
}

// A dialog that confirmed a type outside its list is taken as cancelled.
bool confirmed(const DialogAnswer& answer, int typeCount)
{
    return !answer.path.isEmpty() && answer.selectedType >= 0 && answer.selectedType < typeCount;
}

}  // namespace

QStringList typeDescriptions(const QString& typeList)
{
    const QStringList parts = typeList.split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        descriptions.append(parts[i]);
    return descriptions;
}

QString ensureExtension(const QString& name, const QString& ext)
{
    const QString suffix = QLatin1Char('.') + ext;
    // right() gives the whole name when it is shorter than the suffix.
    return name.right(suffix.size()).toLower() == suffix ? name : name + suffix;
}

FileCommands::FileCommands(Picture& picture, ViewSource view, FileCommandHost& host, QString workingDirectory)
    : picture_(picture), view_(std::move(view)), host_(host), workingDirectory_(std::move(workingDirectory))
{
    if (!workingDirectory_.endsWith(QLatin1Char('/')))
        workingDirectory_ += QLatin1Char('/');
    lastSavePath_ = workingDirectory_;
}

void FileCommands::openCommand()
{
    const DialogAnswer answer = host_.showOpenDialog({kOpenTitle, kOpenTypes, openTypeIndex_, workingDirectory_});
    if (!confirmed(answer, kOpenTypeCount))
        return;
    openTypeIndex_ = answer.selectedType;

    const QString& path = answer.path;
    switch (readChecked(OpenType(openTypeIndex_), path, picture_, host_)) {
    case ReadResult::Ok:
        host_.redrawAfterOpen();
        return;
    case ReadResult::CannotOpen:
        host_.showMessage(QStringLiteral("File open"), QStringLiteral("cannot read:") + kLineBreak + path);
        return;
    case ReadResult::WrongSize:  // also when the file changed after its size was checked
        showWrongSize(host_);
        return;
    case ReadResult::BadIndex:
        host_.showMessage(QStringLiteral("File open"), QStringLiteral("not a vtl picture:") + kLineBreak + path);
        return;
    }
}

// A dialog asked to start in a folder that is gone starts in one it used before, where the
// remembered name could replace another file without a word. The working directory is the
// folder the user knows the dialogs start in.
QString FileCommands::saveDialogStart() const
{
    const qsizetype nameStart = lastSavePath_.lastIndexOf(QLatin1Char('/')) + 1;
    if (nameStart == 0 || QFileInfo(lastSavePath_.left(nameStart)).isDir())
        return lastSavePath_;
    return workingDirectory_ + lastSavePath_.mid(nameStart);
}

void FileCommands::saveCommand()
{
    const DialogAnswer answer = host_.showSaveDialog({kSaveTitle, kSaveTypes, saveTypeIndex_, saveDialogStart()});
    if (!confirmed(answer, kSaveTypeCount))
        return;
    // Remembered before anything is written, so a failed save is offered again as it was.
    lastSavePath_ = answer.path;
    saveTypeIndex_ = answer.selectedType;

    const QString path = ensureExtension(answer.path, QLatin1String(kSaveExtensions[saveTypeIndex_]));
    SaveResult result = SaveResult::Failed;
    {
        const BusyWhile busy(host_);
        result = writePicture(SaveType(saveTypeIndex_), path, picture_, view_);
    }
    if (result != SaveResult::Saved)
        host_.showMessage(QStringLiteral("File error"), saveFailureText(result) + kLineBreak + path);
}
