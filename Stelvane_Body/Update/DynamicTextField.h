#pragma once

#include <QLabel>

class QTextLayout;

// A label whose wrapped text grows it: with word wrap on, its lines break at
// any character (a long word too, so nothing runs past its width) and its
// height follows its text at its width. Without word wrap it is a plain
// label. Its text is shown as written, never as markup.
class DynamicTextField : public QLabel {
public:
    explicit DynamicTextField(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out in lines of `width`; gives the height of all of them.
    qreal layOut(QTextLayout& layout, qreal width) const;
    int marginsHeight() const;
    int marginsWidth() const;
};
