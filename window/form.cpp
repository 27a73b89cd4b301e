#include "form.h"

#include "result_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <mutex>
#include <variant>

namespace {

QString toQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QWidget* newControl(const ControlLayout& layout, QWidget* parent) {
    switch (layout.kind) {
        case ControlKind::label: {
            auto* label = new QLabel(parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::textBox: {
            QLineEdit* box = layout.name == kResultBox ? new ResultBox(parent) : new AmountBox(parent);
            // Qt's default of 32767 characters would cut a longer paste without a word.
            box->setMaxLength(std::numeric_limits<int>::max());
            return box;
        }
        case ControlKind::commandButton: {
            auto* button = new QPushButton(parent);
            // A focused button is pressed by Space or Enter; Enter in a text box presses nothing.
            button->setAutoDefault(true);
            return button;
        }
    }
    Q_UNREACHABLE();
}

// Qt's own interface for a plain QWidget has the role of a filler; a form is a window.
QAccessibleInterface* formAsWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(Form::staticMetaObject.className())) {
        if (auto* form = qobject_cast<Form*>(object)) {
            return new QAccessibleWidget(form, QAccessible::Window);
        }
    }
    return nullptr;
}

// Factories are kept for the program's life and asked in turn: one is enough for every form.
void installFormAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(formAsWindow); });
}

}  // namespace

QFont fontOf(ControlFont font) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(font == ControlFont::heading ? 12 : 9.75);
    arial.setWeight(font == ControlFont::heading ? QFont::Bold : QFont::Normal);
    return arial;
}

Form::Form(QWidget* parent) : QWidget(parent) {
    installFormAccessibility();
    setObjectName(toQString(kFormName));
    setFixedSize(kClientSize);

    for (std::size_t row = 0; row < kControls.size(); ++row) {
        const ControlLayout& layout = kControls[row];
        QWidget* widget = newControl(layout, this);
        widget->setObjectName(toQString(layout.name));
        widget->setGeometry(layout.geometry);
        if (layout.font != ControlFont::windowDefault) {
            widget->setFont(fontOf(layout.font));
        }
        controls_[row] = widget;
    }

    for (std::size_t row = 0; row < kControls.size(); ++row) {
        if (!kControls[row].names.empty()) {
            auto* label = static_cast<QLabel*>(controls_[row]);
            label->setBuddy(findChild<QWidget*>(toQString(kControls[row].names), Qt::FindDirectChildrenOnly));
        }
    }

    auto& result = control<rowOf(kResultBox)>();
    QPalette grey = result.palette();
    grey.setColor(QPalette::Base, kResultBackground);
    // Whatever the system's text colour, it must stay readable on the fixed grey.
    grey.setColor(QPalette::Text, kResultText);
    result.setPalette(grey);

    std::array<std::size_t, kControls.size()> tabOrder{};
    for (std::size_t row = 0; row < tabOrder.size(); ++row) {
        tabOrder[row] = row;
    }
    std::ranges::sort(tabOrder, {}, [](std::size_t row) { return kControls[row].tabIndex; });
    QWidget* previous = nullptr;
    for (const std::size_t row : tabOrder) {
        if (kControls[row].kind == ControlKind::label) continue;
        if (previous == nullptr) {
            controls_[row]->setFocus();
        } else {
            QWidget::setTabOrder(previous, controls_[row]);
        }
        previous = controls_[row];
    }
}

QLineEdit& Form::box(TextBox box) const {
    switch (box) {
        case TextBox::txtKapital: return control<rowOf("txtKapital")>();
        case TextBox::txtZinssatz: return control<rowOf("txtZinssatz")>();
        case TextBox::txtTage: return control<rowOf("txtTage")>();
        case TextBox::txtZinsen: return control<rowOf("txtZinsen")>();
    }
    Q_UNREACHABLE();
}

std::variant<QLabel*, QPushButton*> Form::captioned(Captioned control) const {
    switch (control) {
        case Captioned::cmdBerechnen: return &this->control<rowOf("cmdBerechnen")>();
        case Captioned::cmdEnde: return &this->control<rowOf("cmdEnde")>();
        case Captioned::lblUeberschrift: return &this->control<rowOf("lblUeberschrift")>();
        case Captioned::lblKapital: return &this->control<rowOf("lblKapital")>();
        case Captioned::lblZinssatz: return &this->control<rowOf("lblZinssatz")>();
        case Captioned::lblTage: return &this->control<rowOf("lblTage")>();
        case Captioned::lblZinsen: return &this->control<rowOf("lblZinsen")>();
    }
    Q_UNREACHABLE();
}

QString Form::caption(Captioned control) const {
    return std::visit([](const auto* widget) { return widget->text(); }, captioned(control));
}

void Form::setCaption(Captioned control, const QString& caption) {
    std::visit([&caption](auto* widget) { widget->setText(caption); }, captioned(control));
}
