// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SystemViewComponent.h"
#include "WindowIcon.h"
#include "WindowPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AuditionOutput;
class Dialogs;
class Disk;
class SystemEditor;

// A window showing one System of the open Disk. Resizable, down to a size that fits a 1024 x 600
// screen; it opens where `placement` puts it (given the area, where it was left and the window
// before it: the sizes are the window's own). Escape closes it; the main window's commands and
// their keys work from it (its commands go on to `nextCommandTarget`, the main window's content).
class SystemWindow : public IconDocumentWindow, public juce::ApplicationCommandTarget {
public:
    SystemWindow(SystemImage image, AuditionOutput& output, Dialogs& dialogs, juce::PropertySet& settings,
                 WindowPlacement placement);
    ~SystemWindow() override;

    juce::ApplicationCommandTarget* nextCommandTarget = nullptr;
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nextCommandTarget; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }
    bool keyPressed(const juce::KeyPress& key) override;
    // The window itself takes the keys when the window system focuses it (JUCE's default where no
    // part had them), and from there Tab leads nowhere: its view takes them instead.
    void focusGained(FocusChangeType cause) override;

    SystemViewComponent& view() { return *static_cast<SystemViewComponent*>(getContentComponent()); }
    void setSystemName(const std::string& name);
    std::function<void()> onClose;
    // Moved or resized by the user (or the window manager) once shown.
    std::function<void()> onBoundsChanged;
    void closeButtonPressed() override;
    void moved() override;
    void resized() override;
};

// The System windows of the main window: at most one per System, closed with their System or
// with the Disk. A System moved up or down, or renamed, keeps its window.
class SystemWindows {
public:
    SystemWindows(AuditionOutput& output, Dialogs& dialogs, juce::PropertySet& settings);
    ~SystemWindows();

    // Shows (or brings to the front) the window of the Disk's System at this position.
    void show(const Disk& disk, unsigned index);
    // After any change to the Disk's Systems: windows follow their System (found by name and
    // content, where it was if it is still there) and close when it is gone. A null Disk closes
    // every window.
    void sync(const Disk* disk);
    // The System at this position was renamed: its window takes the new name.
    void systemRenamed(unsigned index, const std::string& name);
    // After an edit, an undo or a redo, which keep every System where it is: each window shows its
    // System as it is now, and closes when its System is gone (an undone import into a new one).
    void refresh(const Disk& disk);
    // The component whose screen the windows open on (the main window's content); without one,
    // the primary screen.
    void setHome(juce::Component* component) { home = component; }
    // Where the windows' edits go (null: the windows only show).
    void setEditor(SystemEditor* systemEditor) { editor = systemEditor; }
    // Whose keys and commands the windows take on (the main window's), and the main window's content,
    // which gets the keyboard back when a System window closes; null: none.
    void setCommands(juce::ApplicationCommandManager* manager, juce::ApplicationCommandTarget* target,
                     juce::Component* mainContent)
    {
        commands = manager;
        commandTarget = target;
        main = mainContent;
    }
    // What refuses an Export Sound target (throwing the user's text); given to every window.
    std::function<void(const std::string& target)> checkExportTarget;
    // What writes Export Sound's file (the document's rule for a single file).
    std::function<void(const std::string& target, const std::vector<std::uint8_t>& bytes)> writeExportFile;
    void closeAll();

    std::size_t count() const { return windows.size(); }
    SystemWindow* windowAt(std::size_t i) { return i < windows.size() ? windows[i].window.get() : nullptr; }
    SystemWindow* windowFor(unsigned systemIndex);

    AuditionOutput& audioOutput() { return output; }

private:
    struct Entry {
        unsigned index;
        std::unique_ptr<SystemWindow> window;
    };
    void close(SystemWindow* window);
    std::optional<unsigned> indexOf(const SystemWindow* window) const;
    void connectEdits(SystemWindow& window);
    juce::Rectangle<int> homeArea() const;

    AuditionOutput& output;
    Dialogs& dialogs;
    juce::PropertySet& settings;
    std::vector<Entry> windows;
    SystemEditor* editor = nullptr;
    juce::Component* home = nullptr;
    juce::ApplicationCommandManager* commands = nullptr;
    juce::ApplicationCommandTarget* commandTarget = nullptr;
    juce::Component* main = nullptr;
};
