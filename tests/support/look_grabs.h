#pragma once

#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/support/language_scope.h"
#include "tests/support/task_runner.h"

#include <QAbstractButton>
#include <QColor>
#include <QCursor>
#include <QDir>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// One picture of a screen and what it must show. The test grabs the screen through it (`grab`, or
// `take` for a picture it composed itself) and then says what the picture holds: widgets and texts in
// place and whole, the theme's colours at known points, nothing cut off. Each check fails the test
// with the picture's file name; a look that checks nothing, or only that nothing is cut off, fails too.
//
//     LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("add_ledger"), [&](Look& look) {
//         look.grab(&page);
//         look.showsText(S::current()->addFamily());
//         look.hasColourAt(&page, QPoint(4, 200), KitStyle::color(PaletteColor::c_bg_white));
//         look.nothingClipped();
//     });
class Look {
public:
    Look(QString language, bool dark, QString file)
        : _language(std::move(language)), _dark(dark), _file(std::move(file)) {}

    const QString& language() const { return _language; }
    bool chinese() const { return _language == QLatin1String("zh"); }
    bool dark() const { return _dark; }
    const QString& file() const { return _file; }
    const QImage& picture() const { return _picture; }
    const QWidget* root() const { return _root; }
    int checks() const { return _checks; }
    // The checks of what the picture shows (texts, widgets, colours), nothingClipped not counted.
    int contentChecks() const { return _contentChecks; }

    // The picture of `root` as it stands now; the checks read it and the widgets below `root`.
    void grab(QWidget* root) {
        root->ensurePolished();
        _root = root;
        _origin = QPoint();
        _picture = root->grab().toImage();
    }
    // A picture the test made itself; `root`, when given, is the widget whose top-left corner lies
    // at `origin` in it.
    void take(const QImage& picture, const QWidget* root = nullptr, QPoint origin = {}) {
        _picture = picture;
        _root = root;
        _origin = origin;
    }

    // A widget below the root shows `text` (as the whole or a part of its text), whole: visible, within
    // the picture, not cut by what holds it, its text fitting its own rectangle. Labels, buttons,
    // line edits (text or hint), text edits; a widget that paints its text itself is found by its
    // accessible name. Gives the widget (nullptr when none does).
    const QWidget* showsText(const QString& text) {
        ++_checks;
        ++_contentChecks;
        const QWidget* cut = nullptr;
        QString why;
        for (const QWidget* widget : shownWidgets()) {
            if (!shownText(widget).contains(text)) {
                continue;
            }
            const QString problem = wholeProblem(widget);
            if (problem.isEmpty()) {
                return widget;
            }
            if (cut == nullptr) {
                cut = widget;
                why = problem;
            }
        }
        if (cut != nullptr) {
            ADD_FAILURE() << where() << ": \"" << text.toStdString() << "\" is shown by " << describe(cut) << " but "
                          << why.toStdString();
        } else {
            ADD_FAILURE() << where() << ": no widget shows \"" << text.toStdString()
                          << "\"; shown are: " << shownTexts().join(QStringLiteral(" | ")).toStdString();
        }
        return nullptr;
    }
    // Each of `texts`.
    void showsTexts(const QStringList& texts) {
        for (const QString& text : texts) {
            showsText(text);
        }
    }
    // No shown widget holds `text`.
    void lacksText(const QString& text) {
        ++_checks;
        ++_contentChecks;
        for (const QWidget* widget : shownWidgets()) {
            if (shownText(widget).contains(text)) {
                ADD_FAILURE() << where() << ": " << describe(widget) << " shows \"" << text.toStdString()
                              << "\", which this screen must not show";
                return;
            }
        }
    }
    // The shown widget of this object name, whole (see showsText); nullptr when there is none.
    QWidget* showsWidget(const QString& objectName) {
        ++_checks;
        ++_contentChecks;
        for (const QWidget* widget : shownWidgets()) {
            if (widget->objectName() != objectName) {
                continue;
            }
            const QString problem = wholeProblem(widget);
            if (!problem.isEmpty()) {
                ADD_FAILURE() << where() << ": " << describe(widget) << " " << problem.toStdString();
            }
            return const_cast<QWidget*>(widget);
        }
        ADD_FAILURE() << where() << ": no shown widget is named " << objectName.toStdString();
        return nullptr;
    }
    // The first shown widget of type T (of this object name when one is given), whole.
    template <typename T>
    T* shows(const QString& objectName = {}) {
        ++_checks;
        ++_contentChecks;
        for (const QWidget* widget : shownWidgets()) {
            auto* typed = qobject_cast<T*>(const_cast<QWidget*>(widget));
            if (typed == nullptr || (!objectName.isEmpty() && widget->objectName() != objectName)) {
                continue;
            }
            const QString problem = wholeProblem(widget);
            if (!problem.isEmpty()) {
                ADD_FAILURE() << where() << ": " << describe(widget) << " " << problem.toStdString();
            }
            return typed;
        }
        ADD_FAILURE() << where() << ": no shown " << T::staticMetaObject.className()
                      << (objectName.isEmpty() ? "" : " named ") << objectName.toStdString();
        return nullptr;
    }

    // The picture's colour at `at` (picture coordinates) is `colour`, each channel within `tolerance`.
    void hasColourAt(QPoint at, const QColor& colour, int tolerance = kTolerance) {
        ++_checks;
        ++_contentChecks;
        if (!_picture.rect().contains(at)) {
            ADD_FAILURE() << where() << ": " << pointText(at) << " lies outside the " << sizeText() << " picture";
            return;
        }
        const QColor found = _picture.pixelColor(at);
        if (!near(found, colour, tolerance)) {
            ADD_FAILURE() << where() << ": at " << pointText(at) << " the picture is " << found.name().toStdString()
                          << ", expected " << colour.name().toStdString() << " (tolerance " << tolerance << ")";
        }
    }
    // The same, at `at` in `widget`'s own coordinates.
    void hasColourAt(const QWidget* widget, QPoint at, const QColor& colour, int tolerance = kTolerance) {
        hasColourAt(toPicture(widget, at), colour, tolerance);
    }
    // Some pixel of `area` (picture coordinates) has `colour`: a text, line or mark drawn in it.
    void hasColourIn(const QRect& area, const QColor& colour, int tolerance = kTolerance) {
        ++_checks;
        ++_contentChecks;
        const QRect inside = area.intersected(_picture.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (near(_picture.pixelColor(x, y), colour, tolerance)) {
                    return;
                }
            }
        }
        ADD_FAILURE() << where() << ": nothing in " << rectText(area) << " has the colour "
                      << colour.name().toStdString();
    }
    // The same, over the whole of `widget`.
    void hasColourIn(const QWidget* widget, const QColor& colour, int tolerance = kTolerance) {
        hasColourIn(QRect(toPicture(widget, QPoint()), widget->size()), colour, tolerance);
    }
    // The colour that covers most of `widget` in the picture (sampled every few pixels) is `colour`:
    // its background, in the theme's colour.
    void hasBackground(const QWidget* widget, const QColor& colour, int tolerance = kTolerance) {
        ++_checks;
        ++_contentChecks;
        if (widget == nullptr) {
            ADD_FAILURE() << where() << ": no widget to read the background of";
            return;
        }
        const QRect area = visibleRect(widget);
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); y += 3) {
            for (int x = area.left(); x <= area.right(); x += 3) {
                ++counts[_picture.pixel(x, y) & 0xFFFFFFu];
            }
        }
        QRgb most = 0;
        int best = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > best) {
                best = it.value();
                most = it.key();
            }
        }
        const QColor found(most);
        if (best < 0 || !near(found, colour, tolerance)) {
            ADD_FAILURE() << where() << ": " << describe(widget) << " is mostly " << found.name().toStdString()
                          << ", expected its background " << colour.name().toStdString();
        }
    }
    // The light and the dark picture differ here: the colour at `at` is `light` or `dark` as the look is.
    void hasThemeColourAt(QPoint at, const QColor& light, const QColor& dark, int tolerance = kTolerance) {
        hasColourAt(at, _dark ? dark : light, tolerance);
    }

    // Every shown label and button below the root shows its whole text: none is narrower or lower
    // than its text needs. (A widget cut by a scrolling view is not counted: scrolling shows it.)
    void nothingClipped() {
        ++_checks;  // Says nothing of what the screen shows: an empty picture has nothing clipped.
        for (const QWidget* widget : shownWidgets()) {
            const QString problem = textFitProblem(widget);
            if (!problem.isEmpty()) {
                ADD_FAILURE() << where() << ": " << describe(widget) << " " << problem.toStdString();
            }
        }
    }

    // The texts of the shown widgets, for a failure's message.
    QStringList shownTexts() const {
        QStringList texts;
        for (const QWidget* widget : shownWidgets()) {
            const QString text = shownText(widget).simplified();
            if (!text.isEmpty() && !texts.contains(text)) {
                texts << text;
            }
        }
        return texts;
    }
    // Widgets below the root that a user sees: visible to the root and lying (at least partly) in the picture.
    QList<const QWidget*> shownWidgets() const {
        QList<const QWidget*> shown;
        if (_root == nullptr) {
            return shown;
        }
        const QRect picture = _picture.rect();
        const auto consider = [&](const QWidget* widget) {
            if (widget->isVisibleTo(_root) && widget->width() > 0 && widget->height() > 0 &&
                QRect(toPicture(widget, QPoint()), widget->size()).intersects(picture) && visibleArea(widget) > 0) {
                shown.append(widget);
            }
        };
        consider(_root);
        for (const QWidget* widget : _root->findChildren<QWidget*>()) {
            consider(widget);
        }
        return shown;
    }

private:
    static constexpr int kTolerance = 10;

    std::string where() const { return _file.toStdString(); }

    static bool near(const QColor& a, const QColor& b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
    static std::string pointText(QPoint p) { return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")"; }
    static std::string rectText(const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + pointText(r.topLeft());
    }
    std::string sizeText() const { return std::to_string(_picture.width()) + "x" + std::to_string(_picture.height()); }

    QPoint toPicture(const QWidget* widget, QPoint at) const {
        if (_root == nullptr || widget == nullptr) {
            return at;
        }
        return widget == _root ? at + _origin : widget->mapTo(_root, at) + _origin;
    }

    // The part of `widget` left by every widget that holds it up to the root, in the picture.
    QRect visibleRect(const QWidget* widget) const {
        QRect area(toPicture(widget, QPoint()), widget->size());
        for (const QWidget* holder = widget->parentWidget(); holder != nullptr && widget != _root;
             holder = holder->parentWidget()) {
            area &= QRect(toPicture(holder, QPoint()), holder->size());
            if (holder == _root) {
                break;
            }
        }
        return area & _picture.rect();
    }
    int visibleArea(const QWidget* widget) const {
        const QRect area = visibleRect(widget);
        return area.isValid() ? area.width() * area.height() : 0;
    }

    // Empty when `widget` is whole in the picture and its text fits; else what is wrong.
    QString wholeProblem(const QWidget* widget) const {
        const QRect full(toPicture(widget, QPoint()), widget->size());
        const QRect seen = visibleRect(widget);
        // One pixel of slack for rounding at the edges.
        if (seen.width() < full.width() - 1 || seen.height() < full.height() - 1) {
            return QStringLiteral("is cut: only %1x%2 of its %3x%4 at (%5, %6) can be seen")
                .arg(seen.width())
                .arg(seen.height())
                .arg(full.width())
                .arg(full.height())
                .arg(full.x())
                .arg(full.y());
        }
        return textFitProblem(widget);
    }

    static QString plain(const QString& text, Qt::TextFormat format) {
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
            return QTextDocumentFragment::fromHtml(text).toPlainText();
        }
        return text;
    }

    static QString shownText(const QWidget* widget) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            return plain(label->text(), label->textFormat());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            return button->text().isEmpty() ? button->accessibleName() : button->text();
        }
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            return line->text().isEmpty() ? line->placeholderText() : line->text();
        }
        if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
            return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
        }
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
        }
        return widget->accessibleName();
    }

    // Whether a label's or a button's text needs more room than the widget has.
    static QString textFitProblem(const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (label == nullptr && button == nullptr) {
            return {};
        }
        const QString text = label != nullptr ? plain(label->text(), label->textFormat()) : button->text();
        if (text.trimmed().isEmpty()) {
            return {};
        }
        const_cast<QWidget*>(widget)->ensurePolished();
        const QFontMetrics metrics(widget->font());
        const QRect box = label != nullptr ? label->contentsRect().marginsRemoved(QMargins(
                                                 label->margin(), label->margin(), label->margin(), label->margin()))
                                           : widget->rect();
        // Two pixels of slack: glyphs may overhang their advance a little without being cut.
        constexpr int slack = 2;
        if (label != nullptr && label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + slack) {
                return QStringLiteral("is %1 high, its wrapped text \"%2\" needs %3")
                    .arg(label->height())
                    .arg(text)
                    .arg(needed);
            }
            return {};
        }
        const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
        const int width = button != nullptr ? metrics.horizontalAdvance(text) : needed.width();
        if (width > box.width() + slack) {
            return QStringLiteral("is %1 wide, its text \"%2\" needs %3").arg(box.width()).arg(text).arg(width);
        }
        // The height of the ink on one line (the line's own leading may overhang), of the lines on several.
        const int height =
            text.contains(QLatin1Char('\n')) ? needed.height() : metrics.tightBoundingRect(text).height();
        if (label != nullptr && height > box.height() + slack) {
            return QStringLiteral("is %1 high, its text \"%2\" needs %3").arg(box.height()).arg(text).arg(height);
        }
        return {};
    }

    static std::string describe(const QWidget* widget) {
        std::string text = widget->metaObject()->className();
        if (!widget->objectName().isEmpty()) {
            text += " \"" + widget->objectName().toStdString() + "\"";
        }
        return text;
    }

    QString _language;
    bool _dark = false;
    QString _file;
    QImage _picture;
    const QWidget* _root = nullptr;
    QPoint _origin;
    int _checks = 0;
    int _contentChecks = 0;
};

// Pictures of screens in Chinese and English, light and dark, saved under build/test-output/<folder>
// for a person to look at, each checked for what its screen must show. Link the storage and theme
// areas.
class LookGrabs {
public:
    // Preferences of their own (the theme stores its mode) and the application theme, light.
    static void setUp() {
        // No hover looks from a pointer resting on the windows.
        QCursor::setPos(QPoint(-5000, -5000));
        static QTemporaryDir preferences;
        PreferenceOptions options;
        options.folder = preferences.path();
        options.develop = false;
        runTask(SharedPreferenceUtils::init(options));
        if (AppTheme::instance() == nullptr) {
            AppTheme::install(materialColors().front(), ThemeMode::light);
        }
    }
    static void tearDown() {
        if (AppTheme* theme = AppTheme::instance()) {
            theme->changeThemeMode(ThemeMode::light);
        }
        SharedPreferenceUtils::close();
    }

    static QString folder(const QString& name) {
        const QString root = qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath());
        const QString dir = QDir(root).filePath(name);
        QDir().mkpath(dir);
        return dir;
    }

    // Runs `shoot` in every language and brightness. It grabs the screen through the look it is given
    // and checks what the picture shows; the picture is saved as
    // <folder>/<name>_<language>_<light|dark>.png, and must not be one flat colour.
    static void everyLook(const QString& folderName, const QString& name, const std::function<void(Look&)>& shoot) {
        for (const char* language : {"zh", "en"}) {
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                LanguageScope scope(QString::fromLatin1(language));
                AppTheme::instance()->changeThemeMode(mode);
                const QString file =
                    QDir(folder(folderName))
                        .filePath(QStringLiteral("%1_%2_%3.png")
                                      .arg(name, QLatin1String(language),
                                           mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light")));
                Look look(QString::fromLatin1(language), mode == ThemeMode::dark, file);
                shoot(look);
                const QImage& picture = look.picture();
                ASSERT_FALSE(picture.isNull()) << file.toStdString() << ": nothing was grabbed";
                ASSERT_TRUE(picture.save(file)) << file.toStdString();
                EXPECT_TRUE(isVaried(picture)) << file.toStdString();
                EXPECT_GT(look.checks(), 0) << file.toStdString() << ": the look checks nothing on its picture";
                EXPECT_TRUE(look.checks() == 0 || look.contentChecks() > 0)
                    << file.toStdString() << ": the look checks only that nothing is clipped, not what its picture shows";
            }
        }
        AppTheme::instance()->changeThemeMode(ThemeMode::light);
    }

    static bool isVaried(const QImage& picture) {
        const QColor corner = picture.pixelColor(0, 0);
        for (int y = 0; y < picture.height(); y += 5) {
            for (int x = 0; x < picture.width(); x += 5) {
                if (picture.pixelColor(x, y) != corner) {
                    return true;
                }
            }
        }
        return false;
    }
};
