/*
 * Holds the one opener that callers share, replaceable at run time.
 */
#include "Stelvane_Body/Tools/DiskFormatDialogOpener.h"

#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"

#include <cassert>

namespace {

std::shared_ptr<DiskFormatDialogOpener>& current() {
    assert(MainLoop::isMainThread());
    // Created on first use with the recording opener and never deleted, so it stays valid during
    // program exit.
    static auto* opener = new std::shared_ptr<DiskFormatDialogOpener>(std::make_shared<RecordingDiskFormatDialogOpener>());
    return *opener;
}

}  // namespace

DiskFormatDialogOpener& DiskFormatDialogOpener::shared() { return *current(); }

void DiskFormatDialogOpener::setShared(std::shared_ptr<DiskFormatDialogOpener> opener) {
    // A null opener would break shared(), which dereferences it unchecked.
    assert(opener);
    current() = std::move(opener);
}
