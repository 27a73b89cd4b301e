#pragma once

#include "number_box.h"

#include <QFont>

class QEvent;

// The result box txtZinsen: a number box whose text (an amount of up to 309 integer digits) is
// drawn smaller while it is too wide for the box, down to a legible size; beyond that it is cut
// as in any number box.
class ResultBox final : public NumberBox {
    Q_OBJECT

public:
    explicit ResultBox(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void fitFont() override;

private:
    QFont regular_;
};
