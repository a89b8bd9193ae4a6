#pragma once

class QPainter;

// The painter of the drawing in progress, for drawing functions called from a
// view's drawing code without a painter of their own.
class NSGraphicsContext {
public:
    class Scope;

    // nullptr outside a drawing.
    static NSGraphicsContext* currentContext();
    QPainter& painter() const { return *painter_; }

private:
    explicit NSGraphicsContext(QPainter& painter) : painter_(&painter) {}
    QPainter* painter_;
};

// Makes `painter` the current context while the scope lives.
class NSGraphicsContext::Scope {
public:
    explicit Scope(QPainter& painter);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    NSGraphicsContext context_;
    NSGraphicsContext* previous_;
};
