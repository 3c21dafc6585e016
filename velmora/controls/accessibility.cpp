#include "controls/accessibility.hpp"

#include <QAccessible>
#include <QAccessibleWidget>

#include "controls/custom_button_ext.hpp"
#include "controls/ext_label.hpp"
#include "controls/ext_panel.hpp"
#include "controls/extended_button.hpp"
#include "controls/extended_label.hpp"

namespace velmora {

namespace {

class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        if (const auto* twoState = qobject_cast<const TTwoStateButton*>(widget()))
            return twoState->groupIndex() != 0 ? QAccessible::RadioButton : QAccessible::CheckBox;
        if (qobject_cast<const TExtendedButton*>(widget())) return QAccessible::Button;
        if (qobject_cast<const TExtPanel*>(widget())) return QAccessible::Pane;
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        const auto* control = qobject_cast<const TGraphicControlExt*>(widget());
        const QString named = widget()->accessibleName();
        switch (t) {
        case QAccessible::Name:
            return named.isEmpty() ? control->plainCaption() : named;
        case QAccessible::Value:
            // A label that the window named (a value cell beside its caption)
            // reads its caption as the value.
            if (!named.isEmpty() && role() == QAccessible::StaticText) return control->plainCaption();
            return {};
        case QAccessible::Description: {
            if (!widget()->accessibleDescription().isEmpty()) return widget()->accessibleDescription();
            if (const auto* button = qobject_cast<const TCustomButtonExt*>(widget())) return button->effectiveHint();
            return widget()->toolTip();
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* twoState = qobject_cast<const TTwoStateButton*>(widget())) {
            s.checkable = true;
            s.checked = twoState->isChecked();
        }
        if (const auto* button = qobject_cast<const TExtendedButton*>(widget())) {
            s.pressed = (button->visualState() & 3) == vsPressed;
            s.defaultButton = button->isDefault();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<const TTwoStateButton*>(widget())) names.prepend(toggleAction());
        else if (qobject_cast<const TExtendedButton*>(widget())) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (auto* button = qobject_cast<TExtendedButton*>(widget());
            button != nullptr && (name == pressAction() || name == toggleAction())) {
            button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* controlFactory(const QString& className, QObject* object) {
    static const QStringList kinds = {
        QString::fromLatin1(TTwoStateButton::staticMetaObject.className()),
        QString::fromLatin1(TExtendedButton::staticMetaObject.className()),
        QString::fromLatin1(TExtLabel::staticMetaObject.className()),
        QString::fromLatin1(TCustomButtonExt::staticMetaObject.className()),
        QString::fromLatin1(TExtendedLabel::staticMetaObject.className()),
        QString::fromLatin1(TExtPanel::staticMetaObject.className()),
    };
    if (!kinds.contains(className)) return nullptr;
    auto* widget = qobject_cast<TGraphicControlExt*>(object);
    return widget != nullptr ? new ControlAccessible(widget) : nullptr;
}

}  // namespace

void installControlAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace velmora
