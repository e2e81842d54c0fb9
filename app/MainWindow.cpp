// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopScale.h"
#include "MainContentComponent.h"
#include "TabrelApplication.h"
#include "TabrelLookAndFeel.h"

// Sets up the main window around its content component and the command manager that both the key
// presses and the menus go through, then keeps track of keyboard focus. Construction runs from
// scaling to content, command registration, placement and finally showing, since later steps use
// the results of earlier ones. Whenever a child takes the focus it is remembered, and when the
// window itself gains the focus it hands it back to that child.
TabrelApplication::MainWindow::MainWindow(MidiDrivers& drivers, Dialogs& dialogs, const juce::File& settingsFile)
    : IconDocumentWindow("Tabrel", kLightGrey, juce::DocumentWindow::allButtons),
      commandManager(std::make_unique<juce::ApplicationCommandManager>())
{
    // Before anything is sized or placed: GDK_SCALE or Xft.dpi where the framework's own scale is less.
    applyDesktopScale();
    addKeyListener(commandManager->getKeyMappings());
    auto* contentComponent =
        new MainContentComponent(commandManager.get(), ContentServices{drivers, dialogs, settingsFile});
    // The window now owns the content and, because of the true, takes its size from it;
    // centreWithSize below reads that size.
    setContentOwned(contentComponent, true);
    contentComponent->onTitleChanged = [this](const juce::String& title) { setName(title); };
    commandManager->registerAllCommandsForTarget(contentComponent);
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget(application);
    centreWithSize(getWidth(), getHeight());
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar(false);
    setResizable(false, false);
    setVisible(true);
}

TabrelApplication::MainWindow::~MainWindow()
{
    // The content (and its menu bar) goes before the command manager it points at.
    clearContentComponent();
}

MainContentComponent& TabrelApplication::MainWindow::content()
{
    // The cast is unchecked: it holds from setContentOwned in the constructor until the destructor
    // clears the content, so nothing may call this outside that span.
    return *static_cast<MainContentComponent*>(getContentComponent());
}

bool TabrelApplication::MainWindow::confirmQuit()
{
    return content().confirmQuit(this);
}

void TabrelApplication::MainWindow::focusGained(FocusChangeType)
{
    // A remembered child that has since been hidden or disabled cannot take the keyboard, so the
    // New button gets it instead.
    if (lastFocusedChild != nullptr && lastFocusedChild->isShowing() && lastFocusedChild->isEnabled() &&
        lastFocusedChild->getWantsKeyboardFocus())
        lastFocusedChild->grabKeyboardFocus();
    else
        content().focusNewButton();
}

void TabrelApplication::MainWindow::focusOfChildComponentChanged(FocusChangeType cause)
{
    IconDocumentWindow::focusOfChildComponentChanged(cause);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus that leaves the window, or lands on the window itself, must not replace the remembered
    // child, or focusGained would have nothing useful to restore.
    if (focused != nullptr && focused != this && isParentOf(focused))
        lastFocusedChild = focused;
}

void TabrelApplication::MainWindow::closeButtonPressed()
{
    // systemRequestedQuit asks the unsaved-changes question, once.
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}
