/*
 * Draws a rounded, translucent panel with a border, and puts a title and a word-wrapped subtitle
 * at its top. Callers add their content to the same vertical layout, below this header.
 */
#include "SectionCard.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ViewColors.h"
#include "components/GlassStyle.h"
#include "components/TextLine.h"

namespace halvorn {

namespace {

constexpr double cornerRadius = 16;
constexpr double fillOpacity = 0.36;

}  // namespace

SectionCard::SectionCard(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    // Expands across the column but never grows taller than its contents ask for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(14, 14, 14, 14);
    stack_->setSpacing(10);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* titleLine = new TextLine(13, FontWeight::semibold, ViewColors::label);
    titleLine->setObjectName(QStringLiteral("cardTitle"));
    titleLine->setText(title);
    auto* subtitleLine = new TextLine(11, FontWeight::regular, ViewColors::secondaryLabel);
    subtitleLine->setText(subtitle);
    subtitleLine->setObjectName(QStringLiteral("cardSubtitle"));
    // As wide as the card lets it be, and as many lines as that takes.
    subtitleLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    subtitleLine->setWordWrap(true);
    header->addWidget(titleLine);
    header->addWidget(subtitleLine);
    // The header is the first item of stack_, so anything added through content() lands below it.
    stack_->addLayout(header);
}

void SectionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-pixel border on pixel centres, so it is not clipped at
    // the widget's edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(GlassStyle::borderColor(palette()), 1));
    // The fill is the palette's quaternary fill at 36% opacity, so it follows both light and dark
    // palettes.
    painter.setBrush(ViewColors::withAlpha(ViewColors::quaternaryFill(palette()), fillOpacity));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
}

}  // namespace halvorn
