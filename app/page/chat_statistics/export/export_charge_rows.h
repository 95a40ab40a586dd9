#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class ChargeOverviewController;
class QPainter;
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
    // Asks for the pictures of every row, those scrolled out of view too, and completes once none
    // is on its way any more (or after `timeoutMs`): a picture of all rows then shows their own
    // icons, not the stand-in of one still loading.
    QCoro::Task<void> loadAllPictures(int timeoutMs = 10000);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // The last picture on its way arrived or failed.
    void picturesSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _measure();
    // Paints rows [from, to).
    void _paintRows(QPainter& painter, int from, int to);

    StatisticsListModel* _model;
    StatisticalListItemCard* _card;
    // Row tops, with the end of the last row appended.
    std::vector<int> _tops{0};
};
