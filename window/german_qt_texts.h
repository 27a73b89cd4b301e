#pragma once

#include "qt_texts_folder.h"

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

class QEvent;

// Qt's own texts in German (the text boxes' context menu, the words a screen reader says for a
// control's kind) from the given folder of Qt's translations, or nothing when they are not there;
// the program then works with Qt's English texts.
std::unique_ptr<QTranslator> germanQtTexts(const QString& folder = qtTextsFolder());

// Installs Qt's German texts the first time they can be seen or heard: when a context menu opens
// or a screen reader turns accessibility on. Until then they take no memory. The message box's
// one button reads "OK" in both languages. A workaround, listed in docs/platform_workarounds.md.
class GermanQtTextsWhenNeeded final : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit GermanQtTextsWhenNeeded(QString folder = qtTextsFolder(),
                                     QObject* parent = nullptr);
    GermanQtTextsWhenNeeded(const GermanQtTextsWhenNeeded&) = delete;
    GermanQtTextsWhenNeeded& operator=(const GermanQtTextsWhenNeeded&) = delete;
    ~GermanQtTextsWhenNeeded() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    void install();

    QString folder_;
    bool waiting_ = true;
    std::unique_ptr<QTranslator> texts_;
};
