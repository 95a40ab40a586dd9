#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

// Opens the page `route` without arguments, not awaited.
void openMineRoute(const QString& route);
class AppBarNormal;

// The frame of the account screens: the app bar with the screen's title over a scrolling column on
// the grey page, held to the centred column in wide windows. The body is built by the screen and
// built again when the theme or the language changes, or when the screen asks (its data changed);
// what the user typed lives in the screen's own controllers and survives.
class MinePageFrame : public QWidget {
    Q_OBJECT
public:
    ~MinePageFrame() override;

    QWidget* body() const { return _body; }
    AppBarNormal* appBar() const { return _appBar; }
    // Builds the bar and the body again now.
    void rebuild();

protected:
    explicit MinePageFrame(const QString& objectName, QWidget* parent = nullptr);

    virtual QString title() const = 0;
    // Fills the body's column (built with no margins of its own; the frame adds the side margins).
    virtual void buildBody(QVBoxLayout* column) = 0;
    // Builds again after the current event (safe inside a handler of the body's own views).
    void scheduleRebuild();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _body = nullptr;
    AppBarNormal* _appBar = nullptr;
    bool _built = false;
    bool _pending = false;
};
