// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemWindows.h"

#include "AuditionOutput.h"
#include "Settings.h"
#include "SystemEditor.h"
#include "TabrelLookAndFeel.h"
#include "Utf8.h"

#include "Disk.h"

namespace {

// Opens, tracks and closes the windows that each show one System of the Disk. show() builds a
// window around its own SystemImage and lists it with the System's position; sync() pairs windows
// and positions anew by name and content, while refresh() reloads each window by position alone.
// The callbacks set in connectEdits() carry a view's requests to the editor, looking the position
// up at the time of the call, because it can have changed since the window opened.
juce::String titleFor(const std::string& name)
{
    return "System " + displayName(name);
}

// The same System apart from its name: programs, bytes and multisound list alike.
bool sameContent(const System& a, const System& b)
{
    // Equal sizes are settled first, since the loop indexes both program lists with the same i.
    if (a.programs.size() != b.programs.size() || !(a.multisoundList == b.multisoundList))
        return false;
    for (std::size_t i = 0; i < a.programs.size(); ++i)
        if (a.programs[i].name != b.programs[i].name || a.programs[i].params != b.programs[i].params)
            return false;
    return true;
}

} // namespace

SystemWindow::SystemWindow(SystemImage image, AuditionOutput& output, Dialogs& dialogs, juce::PropertySet& settings,
                           WindowPlacement placement)
    : IconDocumentWindow(titleFor(image.name), kLightGrey,
                         juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar(false);
    setResizable(true, false);
    // The true sizes the window to its content, which the frame subtraction below relies on.
    setContentOwned(new SystemViewComponent(std::move(image), output, dialogs, settings), true);
    // The frame: what the window adds to its content (title bar and border).
    const juce::Point<int> frame(getWidth() - SystemViewComponent::kWidth, getHeight() - SystemViewComponent::kHeight);
    placement.preferredSize = frame + juce::Point<int>(SystemViewComponent::kWidth, SystemViewComponent::kHeight);
    placement.minimumSize = frame + juce::Point<int>(SystemViewComponent::kMinWidth, SystemViewComponent::kMinHeight);
    const juce::Point<int> least = fittedMinimum(placement.minimumSize, placement.area);
    setResizeLimits(least.x, least.y, 16384, 16384);
    // onBoundsChanged is still empty here, so placing the window does not store its bounds as if
    // the user had moved it.
    setBounds(placement.bounds());
    setVisible(true);
}

SystemWindow::~SystemWindow()
{
    // Deletes the view while the members of this class still exist; the base class would do so
    // only after they are gone.
    clearContentComponent();
}

// The view needs the name as well as the title bar: sync() compares the name held by the view with
// those on the Disk.
void SystemWindow::setSystemName(const std::string& name)
{
    view().setSystemName(name);
    setName(titleFor(name));
}

void SystemWindow::focusGained(FocusChangeType)
{
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing())
        content->grabKeyboardFocus();
}

bool SystemWindow::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey) {
        closeButtonPressed();
        return true;
    }
    return IconDocumentWindow::keyPressed(key);
}

// The window does not close itself: the owner's onClose hides it, takes it off the list and
// deletes it later.
void SystemWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void SystemWindow::moved()
{
    IconDocumentWindow::moved();
    // Bounds from before the window is shown, or while it is minimised, are not a place to reopen
    // at, so they are not passed on.
    if (onBoundsChanged && isVisible() && !isMinimised())
        onBoundsChanged();
}

void SystemWindow::resized()
{
    // The base class goes first, as it lays out the title bar and the content.
    IconDocumentWindow::resized();
    if (onBoundsChanged && isVisible() && !isMinimised())
        onBoundsChanged();
}

SystemWindows::SystemWindows(AuditionOutput& audioOutput, Dialogs& dialogSeam, juce::PropertySet& settingsStore)
    : output(audioOutput), dialogs(dialogSeam), settings(settingsStore)
{
    // One callback serves all windows: it walks the list at each change, so windows opened later
    // are included.
    output.onChange = [this] {
        for (auto& entry : windows)
            entry.window->view().updateStatus();
    };
}

SystemWindows::~SystemWindows()
{
    // The output is only referenced and can outlive this object, whose address the callback holds;
    // it is detached before the windows go.
    output.onChange = nullptr;
    closeAll();
}

// The pointer stays good when the list grows, because the entries own their windows on the heap,
// but not once the window is closed.
SystemWindow* SystemWindows::windowFor(unsigned systemIndex)
{
    for (auto& entry : windows)
        if (entry.index == systemIndex)
            return entry.window.get();
    return nullptr;
}

void SystemWindows::show(const Disk& disk, unsigned index)
{
    if (index >= disk.systems.size())
        return;
    if (SystemWindow* existing = windowFor(index)) {
        existing->toFront(true);
        return;
    }
    output.open(); // so that the window can say at once whether its keys are heard
    WindowPlacement placement;
    placement.area = homeArea();
    placement.remembered = boundsFromText(settingString(settings, SettingsKeys::systemWindow));
    // The last entry is the window opened most recently among those still open.
    if (!windows.empty())
        placement.previous = windows.back().window->getBounds();
    SystemImage image = disk.systemImageAt(index);
    // The window shows and plays the samples: read before it opens (throws when they cannot be).
    for (const auto& multisound : image.multisounds)
        (void)multisound->pcmData();
    // Nothing has been listed yet, so an exception up to here leaves the list of windows as it
    // was.
    auto window = std::make_unique<SystemWindow>(std::move(image), output, dialogs, settings, placement);
    SystemWindow* raw = window.get();
    // The raw pointer is captured because ownership moves into the list below; the callbacks live
    // in the window itself.
    raw->onClose = [this, raw] { close(raw); };
    // All System windows share one settings key, so the one moved or resized last decides what is
    // remembered.
    raw->onBoundsChanged = [this, raw] {
        settings.setValue(SettingsKeys::systemWindow, juce::String(boundsText(raw->getBounds())));
    };
    if (commands != nullptr) {
        raw->addKeyListener(commands->getKeyMappings());
        raw->nextCommandTarget = commandTarget;
    }
    connectEdits(*raw);
    windows.push_back({index, std::move(window)});
    raw->toFront(true);
    raw->view().grabKeyboardFocus();
}

void SystemWindows::close(SystemWindow* window)
{
    // Deleted later: this runs inside the window's own close button.
    for (auto it = windows.begin(); it != windows.end(); ++it)
        if (it->window.get() == window) {
            it->window->setVisible(false);
            // The empty lambda exists only to own the window: it is deleted when the message loop
            // has run and dropped the lambda. A shared_ptr is used because a std::function must be
            // copyable, which a captured unique_ptr would prevent.
            juce::MessageManager::callAsync([doomed = std::shared_ptr<SystemWindow>(std::move(it->window))] {});
            windows.erase(it);
            // Without a window manager the X focus would stay with the root window: the main window
            // asks for it (and gives it to the control that last had it).
            if (main != nullptr && main->isShowing())
                if (auto* peer = main->getPeer())
                    peer->grabFocus();
            // The erase has invalidated the iterator, so the loop must not go on.
            return;
        }
}

// Deletes the windows at once, unlike close(), so it must not be called from inside one of their
// own callbacks.
void SystemWindows::closeAll()
{
    windows.clear();
}

void SystemWindows::sync(const Disk* disk)
{
    if (disk == nullptr) {
        closeAll();
        return;
    }
    // Each System can be claimed by one window only; otherwise two windows whose Systems are equal
    // in name and content could both end up on the first.
    std::vector<bool> taken(disk->systems.size(), false);
    for (auto it = windows.begin(); it != windows.end();) {
        const System& shown = it->window->view().system();
        // Where it was, else wherever the same System now stands. Name and content both: Systems
        // copied from one another differ by their names alone.
        const auto same = [&](unsigned i) {
            return !taken[i] && disk->systems[i].name == shown.name && sameContent(disk->systems[i], shown);
        };
        std::optional<unsigned> found;
        // The range is checked before same(), which indexes both lists. Example: a window shows B
        // at 1 of A, B, C, and A is removed. Position 1 now holds C, which does not match, so the
        // search below finds B at 0 and the entry's index becomes 0.
        if (it->index < disk->systems.size() && same(it->index))
            found = it->index;
        for (unsigned i = 0; !found && i < disk->systems.size(); ++i)
            if (same(i))
                found = i;
        if (!found) {
            it = windows.erase(it);
            continue;
        }
        taken[*found] = true;
        it->index = *found;
        ++it;
    }
}

juce::Rectangle<int> SystemWindows::homeArea() const
{
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    // The whole top-level window is measured, not just the home component, to choose the display.
    if (home != nullptr && home->isShowing())
        display = displays.getDisplayForRect(home->getTopLevelComponent()->getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1024, 768);
}

// Compares addresses without dereferencing the argument, so callers can ask whether a window is
// still listed after it may have been deleted.
std::optional<unsigned> SystemWindows::indexOf(const SystemWindow* window) const
{
    for (const auto& entry : windows)
        if (entry.window.get() == window)
            return entry.index;
    return std::nullopt;
}

void SystemWindows::connectEdits(SystemWindow& window)
{
    SystemWindow* raw = &window;
    SystemViewComponent& view = window.view();
    // The member is tested when the view calls, not now, so it may be assigned after the window
    // has opened.
    view.checkExportTarget = [this](const std::string& target) {
        if (checkExportTarget)
            checkExportTarget(target);
    };
    view.writeExportFile = [this](const std::string& target, const std::vector<std::uint8_t>& bytes) {
        if (writeExportFile)
            writeExportFile(target, bytes);
    };
    view.onImportAudio = [this, raw] {
        const auto index = indexOf(raw);
        if (!editor || !index)
            return;
        const int added = editor->importAudio(*index);
        // The import can lead to this window being closed; raw is used again only while it is
        // still listed.
        if (!indexOf(raw))
            return;
        if (added >= 0) // selected at once, to be heard from the keys
            raw->view().multisounds.selectRow(added);
        raw->toFront(true); // the dialogs over it are gone: its keys play again
        raw->view().grabKeyboardFocus();
    };
    view.onCopyToSystem = [this, raw](const std::string& name) {
        // Without an editor nothing is copied, but the window still takes the keyboard back below.
        if (const auto index = indexOf(raw); editor && index)
            editor->copyToOtherSystem(*index, name);
        if (indexOf(raw)) {
            raw->toFront(true);
            raw->view().grabKeyboardFocus();
        }
    };
    view.onRemoveMultisound = [this, raw](const std::string& name) {
        if (const auto index = indexOf(raw); editor && index)
            editor->removeMultisound(*index, name);
    };
    view.onChooseOscillator = [this, raw](int program, int oscillator) {
        // The sign is tested before the cast: a program of -1 would otherwise become 4294967295.
        if (const auto index = indexOf(raw); editor && index && program >= 0)
            editor->chooseOscillator(*index, static_cast<unsigned>(program), oscillator);
        if (indexOf(raw)) {
            raw->toFront(true);
            raw->view().grabKeyboardFocus();
        }
    };
    view.onUndo = [this] {
        if (editor)
            editor->undo();
    };
    view.onRedo = [this] {
        if (editor)
            editor->redo();
    };
}

// Goes by position because an edit changes the content: sync() would find no match for what the
// window still shows and close it. It is therefore right only while the Systems keep their order.
void SystemWindows::refresh(const Disk& disk)
{
    for (auto it = windows.begin(); it != windows.end();) {
        // Example: when three Systems become two, a window at index 2 is closed and those at 0 and
        // 1 are reloaded.
        if (it->index >= disk.systems.size()) {
            it = windows.erase(it);
            continue;
        }
        it->window->view().setImage(disk.systemImageAt(it->index));
        ++it;
    }
}

void SystemWindows::systemRenamed(unsigned index, const std::string& name)
{
    if (SystemWindow* window = windowFor(index))
        window->setSystemName(name);
}
