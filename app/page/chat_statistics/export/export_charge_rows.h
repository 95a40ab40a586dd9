#pragma once

#include <QWidget>

#include <vector>

class ChargeOverviewController;
class StatisticalListItemCard;
class StatisticsListModel;

// Every loaded charge of the export page, one card after another at full height and without a
// scroll of its own: the page scrolls, and the picture renders all of it. Rows are painted by the
// statistics list's card, and only those a paint asks for, so a year of charges costs no widget
// per row.
class ExportChargeRows : public QWidget {
    Q_OBJECT
public:
    explicit ExportChargeRows(ChargeOverviewController* controller, QWidget* parent = nullptr);

    // Reads the controller's list again.
    void reload();
    int rowCount() const;
    StatisticalListItemCard* card() const { return _card; }
    // The top of row `row` (the end of the last for rowCount()).
    int rowTop(int row) const { return _tops.at(std::size_t(row)); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _measure();

    StatisticsListModel* _model;
    StatisticalListItemCard* _card;
    // Row tops, with the end of the last row appended.
    std::vector<int> _tops{0};
};
