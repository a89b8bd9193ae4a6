#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Runs its action when the view it is attached to is clicked (the button
// goes up over it) while the view is enabled.
class NSClickGestureRecognizer : public QObject {
public:
    using Action = std::function<void(NSClickGestureRecognizer& sender)>;

    explicit NSClickGestureRecognizer(Action action) : action_(std::move(action)) {}

    // view.addGestureRecognizer: a recognizer is attached to one view at a time.
    static void addGestureRecognizer(QWidget& view, NSClickGestureRecognizer& recognizer);
    // view.removeGestureRecognizer: does nothing when it is not attached to `view`.
    static void removeGestureRecognizer(QWidget& view, NSClickGestureRecognizer& recognizer);

    QWidget* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Action action_;
    QPointer<QWidget> view_;
};
