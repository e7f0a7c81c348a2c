#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QSlider;

namespace halvorn {

class AppStateStore;
class GlassButton;
class GlidingSegmentedControl;
class MainIconPreviewBadge;
class SymbolCell;
class TextLine;
class ToggleRow;

// The appearance tab: the size and density of everything in the status item, and what its main
// icon is (the quota ring, one of the built-in symbols, or an imported image). Every change goes
// through the store.
class AppearanceTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumIconSize = 12;
    static constexpr int maximumIconSize = 22;

    explicit AppearanceTab(AppStateStore& store, QWidget* parent = nullptr);

    TextLine* iconSizeValue() const { return iconSizeValue_; }
    QSlider* iconSizeSlider() const { return iconSizeSlider_; }
    GlidingSegmentedControl* densityControl() const { return densityControl_; }
    // The colour of the picture's texts and strokes on the panel, for every host.
    QWidget* panelTextColorRow() const { return panelTextColorRow_; }
    GlidingSegmentedControl* panelTextColorControl() const { return panelTextColorControl_; }
    GlidingSegmentedControl* styleControl() const { return styleControl_; }
    // Shown only in the symbol style; one cell per built-in symbol, in list order.
    QWidget* symbolGrid() const { return symbolGrid_; }
    const std::vector<SymbolCell*>& symbolCells() const { return cells_; }
    // Shown only in the custom image style.
    QWidget* customImageRows() const { return customRows_; }
    TextLine* customImageState() const { return customState_; }
    GlassButton* importButton() const { return importButton_; }
    // Why the last import through the button failed; hidden when it did not.
    TextLine* importFailure() const { return importFailure_; }
    GlassButton* resetButton() const { return resetButton_; }
    ToggleRow* templateRow() const { return templateRow_; }

private:
    QWidget* buildSizeCard();
    QWidget* buildIconCard();
    QWidget* buildSymbolGrid();
    QWidget* buildCustomImageRows();
    void showSettings();
    void showTheme();
    void showPanelTextColor();
    void showImportFailure(const std::optional<std::string>& failure);

    AppStateStore& store_;
    TextLine* iconSizeValue_ = nullptr;
    QSlider* iconSizeSlider_ = nullptr;
    GlidingSegmentedControl* densityControl_ = nullptr;
    QWidget* panelTextColorRow_ = nullptr;
    GlidingSegmentedControl* panelTextColorControl_ = nullptr;
    GlidingSegmentedControl* styleControl_ = nullptr;
    QWidget* symbolGrid_ = nullptr;
    std::vector<SymbolCell*> cells_;
    QWidget* customRows_ = nullptr;
    MainIconPreviewBadge* badge_ = nullptr;
    TextLine* customState_ = nullptr;
    GlassButton* importButton_ = nullptr;
    TextLine* importFailure_ = nullptr;
    GlassButton* resetButton_ = nullptr;
    ToggleRow* templateRow_ = nullptr;
};

}  // namespace halvorn
