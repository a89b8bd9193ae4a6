/*
 * Keeps one current context per thread; each scope puts back the one before it, so nested scopes
 * must end in reverse order.
 */
#include "Platform/AppKit/NSGraphicsContext.h"

namespace {

thread_local NSGraphicsContext* tCurrent = nullptr;

}  // namespace

NSGraphicsContext* NSGraphicsContext::currentContext() { return tCurrent; }

NSGraphicsContext::Scope::Scope(QPainter& painter) : context_(painter), previous_(tCurrent) { tCurrent = &context_; }

NSGraphicsContext::Scope::~Scope() { tCurrent = previous_; }
