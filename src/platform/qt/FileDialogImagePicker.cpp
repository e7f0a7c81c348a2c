/*
 * Builds a name filter from every format the image plugins report plus a fixed list of suffixes.
 * It then runs a modal open dialog and returns the first selected path.
 */
#include "FileDialogImagePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStringList>

namespace halvorn {

std::optional<std::string> FileDialogImagePicker::pickImageFile(const std::string& title, const std::string& message) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Each format name becomes a glob: "png" gives "*.png".
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    // The fixed suffixes are offered even with no plugin for them installed; when one is
    // installed, removeDuplicates drops the second copy.
    patterns << QStringLiteral("*.png") << QStringLiteral("*.jpg") << QStringLiteral("*.jpeg")
             << QStringLiteral("*.svg") << QStringLiteral("*.icns");
    patterns.removeDuplicates();

    QFileDialog dialog(nullptr, QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The message doubles as the filter's description, where every dialog shows it.
    dialog.setNameFilter(QString::fromStdString(message) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                         QStringLiteral(")"));
    dialog.setLabelText(QFileDialog::FileType, QString::fromStdString(message));
    // A cancelled dialog, or an accepted one with no selection, yields no path.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first().toStdString();
}

}  // namespace halvorn
