#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

namespace halvorn::testing {

// An installed face that has Latin digits of unequal advances, as GNOME's Cantarell has; an empty
// family where none is installed.
inline QFont proportionalDigitsFace(double points = 11.5) {
    for (const QString& family : QFontDatabase::families()) {
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        // A symbol face (dingbats) maps the digits' codes to pictures.
        if (!systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Symbol)) continue;
        QFont font(family);
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        if (!metrics.inFont(QLatin1Char('1')) || !metrics.inFont(QLatin1Char('8'))) continue;
        if (metrics.horizontalAdvance(QLatin1Char('1')) != metrics.horizontalAdvance(QLatin1Char('8'))) return font;
    }
    return {};
}

// Makes `face` the application's, as on a desktop whose general face it is, for the scope.
class ApplicationFace {
public:
    explicit ApplicationFace(const QFont& face) : before_(QApplication::font()) {
        QFont font = before_;
        font.setFamily(face.family());
        QApplication::setFont(font);
    }
    ~ApplicationFace() { QApplication::setFont(before_); }
    ApplicationFace(const ApplicationFace&) = delete;
    ApplicationFace& operator=(const ApplicationFace&) = delete;

private:
    QFont before_;
};

}  // namespace halvorn::testing
