// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemViewComponent.h"

#include "AuditionOutput.h"
#include "Dialogs.h"
#include "KeyNames.h"
#include "Settings.h"
#include "SystemViewText.h"
#include "TabrelLookAndFeel.h"
#include "Utf8.h"

#include "DiskSession.h"
#include "SafeFileNames.h"

#include <sstream>

namespace {

// Shows one System as linked tables, pictures and a playable keyboard. Control runs downwards:
// showImage fills the programs, the memory bar and the multisound list; a selected multisound goes
// to selectMultisound, which builds `playable` and fills the sounds; a selected sound goes to
// selectSound, which feeds the waveform and the loop seam. Keys from the strip and from the
// computer keyboard meet in keyDown and keyUp. The audition output is shared, and its `lastPlayer`
// tells whether this view's multisound is the one loaded there. Whatever replaces the data lets
// the sounding keys go first.
std::vector<std::vector<std::string>> cellsOf(const std::vector<ProgramRow>& rows)
{
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows)
        cells.push_back({r.number, r.name, r.oscillator1, r.oscillator2});
    return cells;
}

std::vector<std::vector<std::string>> cellsOf(const std::vector<MultisoundRow>& rows)
{
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows)
        cells.push_back({r.name, r.words, r.share});
    return cells;
}

// The eleven cells stand in the order of the eleven columns the constructor gives `sounds`; a
// column added, removed or moved there needs the same change here.
std::vector<std::vector<std::string>> cellsOf(const std::vector<SoundRow>& rows)
{
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows)
        cells.push_back({r.name, r.keyRange, r.rootKey, r.fineTune, r.level, r.rate, r.words, r.seconds, r.loopStart,
                         r.loopLength, r.keyFollow});
    return cells;
}

void setUpLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(14.0f, juce::Font::bold));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
}

// Two rows of a piano on the computer keyboard, as music programs lay them out.
const char* const kLowerRow = "zsxdcvgbhnjm,";
// A character's place in its row is its distance in semitones from the row's first key. Each row
// has 13 characters and so spans a full octave, which makes ',' and 'q' play the same key: both
// are 12 above the base key.
const char* const kUpperRow = "q2w3er5t6y7ui";

} // namespace

SystemViewComponent::SystemViewComponent(SystemImage systemImage, AuditionOutput& audioOutput, Dialogs& dialogSeam,
                                         juce::PropertySet& settingsStore)
    : programs("Programs", {{"No.", 44}, {"Name", 96}, {"Oscillator 1", 100}, {"Oscillator 2", 100}}),
      multisounds("Multisounds", {{"Name", 200}, {"Words", 120, true}, {"Share", 120, true}}),
      sounds("Sounds", {{"Name", 130},
                        {"Keys", 150},
                        {"Root", 70},
                        {"Fine tune", 75, true},
                        {"Level", 100, true},
                        {"Rate", 80, true},
                        {"Words", 65, true},
                        {"Length", 70, true},
                        {"Loop start", 75, true},
                        {"Loop length", 80, true},
                        {"Key follow", 70}}),
      image(std::move(systemImage)), output(audioOutput), dialogs(dialogSeam), settings(settingsStore)
{
    setSize(kWidth, kHeight);
    setWantsKeyboardFocus(true);
    setUpLabel(programsLabel, "Programs");
    setUpLabel(multisoundsLabel, "Multisounds and the sample memory");
    setUpLabel(soundsLabel, "Sounds");
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &programsLabel, &multisoundsLabel, &soundsLabel, &programs, &multisounds, &memoryBar, &sounds, &keyboard,
             &waveform, &loopSeam, &zoomInButton, &zoomOutButton, &wholeButton, &exportButton, &statusLabel, &importButton,
             &copyButton, &removeButton})
        addAndMakeVisible(c);
    statusLabel.setJustificationType(juce::Justification::centredLeft);
    statusLabel.setFont(juce::Font(13.0f));

    // Filled before the onSelect callbacks are set, so that filling the tables cannot start a
    // selection in a half-built view. The first selection is made at the end of the constructor.
    showImage();

    multisounds.onSelect = [this](int row) { selectMultisound(row); };
    sounds.onSelect = [this](int row) { selectSound(row); };
    keyboard.onKeyDown = [this](int key) { keyDown(key); };
    keyboard.onKeyUp = [this](int key) { keyUp(key); };
    zoomInButton.onClick = [this] { waveform.zoomIn(); };
    zoomOutButton.onClick = [this] { waveform.zoomOut(); };
    wholeButton.onClick = [this] { waveform.showAll(); };
    exportButton.onClick = [this] { exportSelectedSound(); };
    exportButton.setTooltip("Save the selected sound as a Wave file, as the Wave export writes it.");
    importButton.onClick = [this] {
        // The callback is looked up at the click, not here, so the owner can set it after
        // construction; until then the button does nothing.
        if (onImportAudio)
            onImportAudio();
    };
    importButton.setTooltip("Make a new multisound of audio files (WAV, AIFF, FLAC), one sound each, or of a SoundFont "
                           "preset or an SFZ file, in this System.");
    copyButton.onClick = [this] {
        if (onCopyToSystem && !selectedMultisoundName().empty())
            onCopyToSystem(selectedMultisoundName());
    };
    copyButton.setTooltip("Add the selected multisound to the multisound list of another System of the Disk.");
    removeButton.onClick = [this] {
        if (onRemoveMultisound && !selectedMultisoundName().empty())
            onRemoveMultisound(selectedMultisoundName());
    };
    removeButton.setTooltip("Take the selected multisound out of this System's list.");
    programs.onCellClicked = [this](int row, int column) {
        // Columns count from 0, so column 2 is oscillator 1 and column 3 is oscillator 2. Clicks
        // on the number or the name are ignored.
        if (onChooseOscillator && row >= 0 && (column == 2 || column == 3))
            onChooseOscillator(row, column - 1);
    };
    programs.list().setTooltip("Click an oscillator's multisound to choose another.");
    // Tab goes through the three tables, then the buttons; a click on a button leaves the keyboard
    // where it was, so that the computer keys go on playing. Keys a table or button does not use
    // (the piano keys, [ and ]) come on to this view.
    int order = 1;
    // Starts at 1 because JUCE takes 0 to mean that no explicit order was given.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&programs, &multisounds, &sounds, &importButton,
                                                                       &copyButton, &removeButton, &zoomInButton,
                                                                       &zoomOutButton, &wholeButton, &exportButton})
        c->setExplicitFocusOrder(order++);
    for (juce::Button* b : {&zoomInButton, &zoomOutButton, &wholeButton, &exportButton, &importButton, &copyButton,
                            &removeButton}) {
        b->setWantsKeyboardFocus(true);
        b->setMouseClickGrabsKeyboardFocus(false);
    }

    resized();
    // Selecting a row comes back through onSelect to selectMultisound. An empty list has no row to
    // select, so the call is made directly to bring the sounds, the keyboard and the buttons into
    // their empty state.
    if (!image.multisoundList.empty())
        multisounds.selectRow(0);
    else
        selectMultisound(-1);
    updateStatus();
}

SystemViewComponent::~SystemViewComponent()
{
    // Must come before `lastPlayer` is cleared: allKeysUp reaches the audition only while this
    // view is the last player.
    allKeysUp();
    if (output.lastPlayer == this) {
        output.audition().setMultisound(nullptr);
        // The output outlives this view, and a pointer left here would dangle; a later view at the
        // same address would even pass for the one that played last.
        output.lastPlayer = nullptr;
    }
}

void SystemViewComponent::setSystemName(const std::string& name)
{
    image.name = name;
}

void SystemViewComponent::showImage()
{
    programs.setRows(cellsOf(programRows(image)));
    memoryBar.setPlan(memoryPlan(image));
    // Takes its rows from the plan just set in the memory bar, so it has to follow setPlan; the
    // table and the bar then show the same figures.
    multisounds.setRows(cellsOf(multisoundRows(memoryBar.plan())));
}

std::string SystemViewComponent::selectedMultisoundName() const
{
    if (multisound < 0 || static_cast<std::size_t>(multisound) >= image.multisoundList.size())
        return {};
    // The name comes from the list entry, not from a loaded multisound, so an entry whose
    // multisound is missing from the Disk still has a name to copy or remove by.
    return image.multisoundList[static_cast<std::size_t>(multisound)].name;
}

void SystemViewComponent::setImage(SystemImage newImage)
{
    // Remembered by name, because an edit can move the multisound to another row. It has to be
    // read before `image` is replaced.
    const std::string selected = selectedMultisoundName();
    const int previousRow = multisound;
    const int selectedSound = sound;
    allKeysUp();
    image = std::move(newImage);
    showImage();
    int row = -1;
    for (std::size_t i = 0; i < image.multisoundList.size(); ++i)
        if (image.multisoundList[i].name == selected)
            row = static_cast<int>(i);
    // When the selected multisound is gone, its old position is used, held within the new list:
    // with the last of three rows (2) removed, row 1 is selected. A previous row of -1 becomes 0,
    // and an empty list leaves -1.
    if (row < 0 && !image.multisoundList.empty())
        row = std::clamp(previousRow, 0, static_cast<int>(image.multisoundList.size()) - 1);
    multisounds.selectRow(row);
    if (multisound != row)
        selectMultisound(row); // the table tells nothing when its selection did not change
    // The sound is known by its position alone, so it is selected again only within the same
    // multisound and only if that position still exists.
    if (!selected.empty() && selectedMultisoundName() == selected && selectedSound >= 0
        && selectedSound < static_cast<int>(sounds.rows().size()))
        sounds.selectRow(selectedSound);
}

// The list holds names only; the multisound itself is looked up by name among the loaded ones,
// where null entries are skipped. Null comes back both when nothing is selected and when the name
// is not found; selectMultisound tells the two apart by the index. The pointer belongs to `image`
// and is good only until setImage replaces it.
const Multisound* SystemViewComponent::currentMultisound() const
{
    if (multisound < 0 || static_cast<std::size_t>(multisound) >= image.multisoundList.size())
        return nullptr;
    const std::string& name = image.multisoundList[static_cast<std::size_t>(multisound)].name;
    for (const auto& m : image.multisounds)
        if (m && m->name() == name)
            return m.get();
    return nullptr;
}

void SystemViewComponent::selectMultisound(int index)
{
    allKeysUp();
    multisound = index;
    memoryBar.setHighlighted(index);
    const Multisound* m = currentMultisound();
    if (m == nullptr) {
        playable.reset();
        sounds.setRows({});
        keyboard.setTunings({});
        soundsLabel.setText(index >= 0 ? "Sounds: this multisound is missing from the Disk" : "Sounds",
                            juce::dontSendNotification);
        selectSound(-1);
        return;
    }
    // Built anew for each selection and never changed afterwards, so this view and the audition
    // can share it through the shared pointer.
    playable = std::make_shared<const PlayableMultisound>(*m);
    soundsLabel.setText("Sounds of " + displayName(m->name()).trimEnd() + (m->loopSwitch() ? " (loop on)" : " (loop off)"),
                        juce::dontSendNotification);
    sounds.setRows(cellsOf(soundRows(*m)));
    keyboard.setTunings(playable->tunings());
    // Handed over at once only if this view played last. Otherwise the output keeps what another
    // player loaded there, until keyDown takes it over.
    if (output.lastPlayer == this)
        output.audition().setMultisound(playable);
    if (m->soundCount() > 0)
        sounds.selectRow(0);
    else
        selectSound(-1);
}

void SystemViewComponent::selectSound(int index)
{
    sound = index;
    keyboard.setSelectedSound(index);
    exportButton.setEnabled(playable && index >= 0);
    // These two depend on the multisound and not on the sound, and are brought up to date here
    // because a change of multisound also leads to a sound selection. For a multisound missing
    // from the Disk they stay enabled while Export is disabled.
    copyButton.setEnabled(!selectedMultisoundName().empty());
    removeButton.setEnabled(!selectedMultisoundName().empty());
    if (!playable || index < 0 || static_cast<std::size_t>(index) >= playable->sounds.size()) {
        waveform.clear();
        loopSeam.clear();
        return;
    }
    const PlayableSound& s = playable->sounds[static_cast<std::size_t>(index)];
    loopSeam.setLoop(s.samples, s.loopStart, s.loopEnd, playable->loopSwitch);
    waveform.setSound(s.samples, s.loopStart, s.loopEnd, playable->loopSwitch, s.tuning.sampleRate);
}

void SystemViewComponent::keyDown(int key)
{
    // Key numbers have the MIDI range, 0 to 127.
    if (!playable || key < 0 || key > 127)
        return;
    // The first key played here after another player takes over the shared output; this view's
    // multisound must be loaded before the key is passed on.
    if (output.lastPlayer != this) {
        output.audition().setMultisound(playable);
        output.lastPlayer = this;
    }
    output.open();
    output.audition().keyDown(key);
    keyboard.setKeyDown(key, true);
}

void SystemViewComponent::keyUp(int key)
{
    // The strip's mark is cleared in any case, but the audition is told only if this view played
    // last, so that a key let go here cannot stop one sounding for another player.
    if (output.lastPlayer == this)
        output.audition().keyUp(key);
    keyboard.setKeyDown(key, false);
}

void SystemViewComponent::allKeysUp()
{
    for (const auto& [code, key] : computerKeysDown)
        keyboard.setKeyDown(key, false);
    // Emptied so that keyStateChanged does not let the same keys go a second time.
    computerKeysDown.clear();
    if (output.lastPlayer == this)
        output.audition().allKeysUp();
}

// With the base key at 48, 'z' gives 48, 's' 49, 'm' 59 and 'q' 60. The result is not held to the
// key range: with the base at 108, 't' gives 127 and '6' gives 128, which keyPressed turns away.
int SystemViewComponent::keyForCharacter(juce::juce_wchar c) const
{
    c = juce::CharacterFunctions::toLowerCase(c);
    for (int i = 0; kLowerRow[i] != 0; ++i)
        if (static_cast<juce::juce_wchar>(kLowerRow[i]) == c)
            return baseKey + i;
    for (int i = 0; kUpperRow[i] != 0; ++i)
        if (static_cast<juce::juce_wchar>(kUpperRow[i]) == c)
            return baseKey + 12 + i;
    return -1;
}

bool SystemViewComponent::keyPressed(const juce::KeyPress& press)
{
    if (press.getModifiers().isCommandDown() && !press.getModifiers().isAltDown()
        && (press.getKeyCode() == 'Z' || press.getKeyCode() == 'z')) {
        // Before the action, since undo or redo may end in setImage while keys are sounding.
        allKeysUp();
        const auto& action = press.getModifiers().isShiftDown() ? onRedo : onUndo;
        if (action)
            action();
        return true;
    }
    // Other shortcuts go on unhandled; Ctrl+S, say, must not play the key of 's'.
    if (press.getModifiers().isCommandDown() || press.getModifiers().isAltDown())
        return false;
    const juce::juce_wchar c = press.getTextCharacter();
    if (c == '[' || c == ']') {
        allKeysUp();
        // Moves in steps of 12 from 48, and both limits are multiples of 12, so the base key stays
        // a C.
        baseKey = std::clamp(baseKey + (c == '[' ? -12 : 12), 0, 108);
        updateStatus();
        return true;
    }
    const int key = keyForCharacter(c);
    if (key < 0 || key > 127)
        return false;
    const int code = press.getKeyCode();
    // Held keys are filed by key code, because that is what keyStateChanged can ask about. The key
    // played is stored with it, so the release reaches that very key without working it out again.
    if (computerKeysDown.count(code) == 0) { // the system's key repeat plays nothing again
        computerKeysDown[code] = key;
        keyDown(key);
    }
    return true;
}

// JUCE tells only that some key changed, not which, so each held code is asked for. Erasing
// returns the next entry, which keeps the loop valid. True comes back only if a key was let go
// here, and other key changes pass on.
bool SystemViewComponent::keyStateChanged(bool)
{
    bool handled = false;
    for (auto it = computerKeysDown.begin(); it != computerKeysDown.end();) {
        if (!juce::KeyPress::isKeyCurrentlyDown(it->first)) {
            keyUp(it->second);
            it = computerKeysDown.erase(it);
            handled = true;
        } else {
            ++it;
        }
    }
    return handled;
}

// Focus that moves to a table or button inside this view counts as kept, since the check includes
// child components; the keys go on sounding then.
void SystemViewComponent::focusLost(FocusChangeType)
{
    // A key let go while another window has the focus would sound on otherwise.
    if (!hasKeyboardFocus(true))
        allKeysUp();
}

void SystemViewComponent::updateStatus()
{
    // A problem with the output takes the place of the playing hint. The label keeps its last
    // colour, so both branches set it.
    const juce::String problem = output.status();
    if (problem.isNotEmpty()) {
        statusLabel.setText(problem, juce::dontSendNotification);
        statusLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFB00000));
        return;
    }
    statusLabel.setColour(juce::Label::textColourId, juce::Colours::black);
    statusLabel.setText("Click a key, or play Z to M and Q to U on the computer keyboard (from "
                            + juce::String(keyName(baseKey)) + "; [ and ] move an octave).",
                        juce::dontSendNotification);
}

void SystemViewComponent::exportSelectedSound()
{
    const Multisound* m = currentMultisound();
    if (m == nullptr || sound < 0 || sound >= m->soundCount())
        return;
    const Sound s = m->extractSound(static_cast<std::uint8_t>(sound));
    // The directory and the file name are joined as plain text, so the stored directory has to end
    // with a separator. When the result is an absolute path, getChildFile takes it as it is and
    // the working directory plays no part.
    const juce::String proposal = settings.getValue(SettingsKeys::lastDirectory) + toJuceString(safeFileName(s.name)) + ".wav";
    const auto chosen = dialogs.chooseFileToSave("Choose a file to save the Sound as a Wave file...",
                                                 juce::File::getCurrentWorkingDirectory().getChildFile(proposal),
                                                 "*.wav", false);
    if (!chosen)
        return;
    const OutputPath output = withExtension(chosen->getFullPathName().toStdString(), ".wav", ExtensionCase::any);
    const bool appended = output.appended;
    const juce::File file(toJuceString(output.path));
    const std::string& target = output.path;
    // Checked before the question about overwriting, so that nobody is asked to confirm a file
    // that is then refused.
    try {
        if (checkExportTarget)
            checkExportTarget(target);
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return;
    }
    // The chooser warned about the name typed, not about the one with ".wav" added.
    if (appended && file.exists()
        && !dialogs.askQuestion("File already exists",
                                "There's already a file called " + displayName(file.getFullPathName())
                                    + ". Are you sure you want to overwrite it?",
                                "Overwrite", "Cancel", this))
        return;
    // The whole Wave file is made in memory first. If writeWav throws, writeExportFile has not
    // been called and the target is untouched.
    try {
        std::ostringstream wav;
        s.writeWav(wav);
        const std::string bytes = wav.str();
        if (writeExportFile)
            writeExportFile(target, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
    }
}

void SystemViewComponent::paint(juce::Graphics& g)
{
    g.fillAll(kLightGrey);
}

void SystemViewComponent::resized()
{
    // Below the least size only on a screen smaller than that (800 x 500 at twice the size on a
    // 1600 x 1000 screen): squeezed then, down to a floor, rather than cut off.
    const int width = std::max(getWidth(), kFloorWidth), height = std::max(getHeight(), kFloorHeight);
    const int right = width - 10, inner = width - 20;
    // Fixed: labels, gaps, the memory bar, the key strip and the bottom row (178 pixels). The rest
    // is shared by the program and multisound tables, the sound table and the waveform in the
    // proportions of the full size (244 : 132 : 166).
    const int room = height - 178;
    // At the full height of 720 the room is 542, giving 244, 132 and 166. At 520 it is 342, giving
    // 153, 83 and 106: the divisions round down and the waveform takes what is left, so the three
    // always add up to the room.
    const int top = room * 244 / 542, soundRows = room * 132 / 542, wave = room - top - soundRows;

    programsLabel.setBounds(10, 4, 360, 22);
    programs.setBounds(10, 28, 360, top);
    multisoundsLabel.setBounds(380, 4, right - 308 - 380 - 2, 22);
    importButton.setBounds(right - 308, 3, 112, 24);
    copyButton.setBounds(right - 192, 3, 118, 24);
    removeButton.setBounds(right - 70, 3, 70, 24);
    multisounds.setBounds(380, 28, right - 380, top - 58);
    // The multisound table is 58 pixels shorter than the program table beside it, which leaves an
    // 8-pixel gap and then the bar.
    memoryBar.setBounds(380, 28 + top - 50, right - 380, 44);
    const int soundsTop = 28 + top + 6;
    soundsLabel.setBounds(10, soundsTop, inner, 22);
    sounds.setBounds(10, soundsTop + 24, inner, soundRows);
    const int keysTop = soundsTop + 24 + soundRows + 8;
    keyboard.setBounds(10, keysTop, inner, 60);
    waveform.setBounds(10, keysTop + 68, inner - kSeamWidth - 8, wave);
    // Shorter than the waveform by its scroll bar, so that the two pictures have the same height.
    loopSeam.setBounds(right - kSeamWidth, keysTop + 68, kSeamWidth, wave - WaveformView::kScrollBarHeight);
    // At a height of 720 this is 686; the 24-pixel buttons then end at 710, 10 above the edge. A
    // change to any fixed distance above must also go into the 178.
    const int bottom = keysTop + 68 + wave + 10;
    zoomInButton.setBounds(10, bottom, 80, 24);
    zoomOutButton.setBounds(96, bottom, 80, 24);
    wholeButton.setBounds(182, bottom, 100, 24);
    exportButton.setBounds(288, bottom, 120, 24);
    statusLabel.setBounds(418, bottom, right - 418, 24);
}
