/*
 * Keeps the table that maps widget names to their operations, and finds the class that a set of
 * options asks for. Lookups, registrations and removals share one mutex, held only while the table
 * itself is touched. `measureWidget` goes through the same lookup and runs the operation it finds
 * after the lock is released.
 */
#include <lumavex/hud/widgets/LVUIClass.h>

#include <lumavex/hud/widgets/LVUIBackground.h>
#include <lumavex/hud/widgets/LVUIButton.h>
#include <lumavex/hud/widgets/LVUIContainer.h>
#include <lumavex/hud/widgets/LVUIImage.h>
#include <lumavex/hud/widgets/LVUIPopUpBackground.h>
#include <lumavex/hud/widgets/LVUISlider.h>
#include <lumavex/hud/widgets/LVUISliderThumb.h>
#include <lumavex/hud/widgets/LVUITimelineSlider.h>
#include <lumavex/hud/widgets/LVUITimelineSliderThumb.h>
#include <lumavex/hud/widgets/LVUIVolumeSlider.h>
#include <lumavex/hud/widgets/LVUIVolumeSliderThumb.h>

#include <mutex>

namespace lumavex {
namespace {

// The mutex guards the map. The transparent comparison lets `find` take a string view without
// building a string.
struct ClassTable {
    std::mutex mutex;
    std::map<std::string, LVUIClass, std::less<>> classes {
        {std::string(LVUIWidgetBackground), LVUIClass::of<LVUIBackground>()},
        {std::string(LVUIWidgetButton), LVUIClass::of<LVUIButton>()},
        {std::string(LVUIWidgetContainer), LVUIClass::of<LVUIContainer>()},
        {std::string(LVUIWidgetImage), LVUIClass::of<LVUIImage>()},
        {std::string(LVUIWidgetPopUpBackground), LVUIClass::of<LVUIPopUpBackground>()},
        {std::string(LVUIWidgetSlider), LVUIClass::of<LVUISlider>()},
        {std::string(LVUIWidgetSliderThumb), LVUIClass::of<LVUISliderThumb>()},
        {std::string(LVUIWidgetTimelineSlider), LVUIClass::of<LVUITimelineSlider>()},
        {std::string(LVUIWidgetTimelineSliderThumb), LVUIClass::of<LVUITimelineSliderThumb>()},
        {std::string(LVUIWidgetVolumeSlider), LVUIClass::of<LVUIVolumeSlider>()},
        {std::string(LVUIWidgetVolumeSliderThumb), LVUIClass::of<LVUIVolumeSliderThumb>()},
    };
};

ClassTable& classTable()
{
    // Built on first use, so it is ready even for a class registered during static initialization.
    static ClassTable table;
    return table;
}

} // namespace

// A missing or unknown state counts as enabled and not pressed.
LVUIState::LVUIState(const Dictionary& options)
    : isEnabled(options[LVUIStateKey].stringValue() != LVUIStateDisabled)
    , isPressed(options[LVUIStateKey].stringValue() == LVUIStatePressed)
    , isFocused(isTrue(options[LVUIIsFocusedKey]))
{
}

void LVUIRuntimeRegisterClass(std::string_view name, const LVUIClass& widgetClass)
{
    const std::scoped_lock lock(classTable().mutex);
    // `emplace` keeps an existing entry. To replace a class, unregister it first; between the two
    // calls other threads find nothing under that name.
    classTable().classes.emplace(name, widgetClass);
}

void LVUIRuntimeUnregisterClass(std::string_view name)
{
    const std::scoped_lock lock(classTable().mutex);
    classTable().classes.erase(std::string(name));
}

LVUIClass LVUIRuntimeGetClass(std::string_view name)
{
    const std::scoped_lock lock(classTable().mutex);
    const auto found = classTable().classes.find(name);
    // Returns a copy, so that the caller can run the operations without the lock. `LVUISlider`
    // depends on this: its `measure` looks up a second class, which would deadlock if the mutex
    // were still held.
    return found == classTable().classes.end() ? LVUIClass() : found->second;
}

LVUIClass getClassForOptions(const Dictionary& options)
{
    return LVUIRuntimeGetClass(options[LVUIWidgetKey].stringValue());
}

std::optional<LVUIMeasurements> measureWidget(const Dictionary& options, const DWRect& bounds)
{
    // An unknown name and a class without `measure` both arrive here as a null pointer.
    const auto measure = getClassForOptions(options).measure;
    return measure ? std::optional(measure(options, bounds)) : std::nullopt;
}

} // namespace lumavex
