#include "files/save_file.h"

#include <QSaveFile>

bool saveFileAtomically(const QString& path, std::initializer_list<std::span<const std::uint8_t>> parts)
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes a temporary file in the same folder and renames it over path on
    // commit; it refuses an existing file that is not writable.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const std::span<const std::uint8_t> part : parts) {
        const auto size = qint64(part.size());
        if (file.write(reinterpret_cast<const char*>(part.data()), size) != size) {
            file.cancelWriting();
            return false;
        }
    }
    // commit() flushes as well, but it does not notice when that last flush fails: a small
    // file still wholly in the write buffer would be renamed into place empty or cut short.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
