/*
 * Sets the std::function hooks through which lower layers reach the windows. Each lambda captures
 * its window or object by reference, so a hook is usable only while its target lives. For that
 * reason the generation and preview hooks come with undo functions that the owners call before the
 * target goes away.
 */
#include "app/windows/hook_wiring.h"

#include "app/board/generation_control.h"
#include "app/windows/Gen.h"
#include "app/windows/Preview.h"
#include "app/windows/main_entry_input.h"
#include "app/windows/typed_value_field.h"

namespace hook_wiring {

void WireMainInput(TForm1& main) {
    MainEntryInput& input = main.Input();
    input.nextParameter = [&main] { main.NextParameter(); };
    input.additionalKey = [&main] { main.AdditionalKey(); };
    input.typedValue = [&main] { main.OpenTypedValue(); };
    TypedValueField& field = *main.TypedField();
    field.committed = [&main](const QString& text) { main.CommitTypedValue(text); };
    // Only an Esc cancel closes the field here; any other cancel leaves it as it is.
    field.cancelled = [&main](bool escape) {
        if (escape) {
            main.CloseTypedValue(); // the keys go back to the entry
        }
    };
    // These forward the main window's event filter to the input handlers; their result tells the
    // filter whether the event was consumed.
    main.mouseHook = [&input](QObject* watched, QEvent* event) {
        return input.Mouse(watched, event);
    };
    main.wheelHook = [&input](QObject* watched, QEvent* event) {
        return input.Wheel(watched, event);
    };
    main.keyHook = [&input](QObject* watched, QEvent* event) { return input.Key(watched, event); };
}

void WireCore(TForm1& main) {
    main.Core().Entry()->startStop = [&main] { main.StartButtonClick(); };
    main.Core().Model()->previewChanged = [&main] {
        if (TForm6* preview = main.Windows().preview) {
            preview->PreviewChanged();
        }
    };
}

std::function<void()> WireGeneration(ParameterModel& model, GenerationControl& generation) {
    // The old hook is copied out before it is replaced so it can be handed back; an empty previous
    // hook is restored as empty.
    std::function<void()> previous = model.restartIfRunning;
    model.restartIfRunning = [&generation] { generation.RestartIfRunning(); };
    return previous;
}

void UnwireGeneration(ParameterModel& model, std::function<void()> previous) {
    model.restartIfRunning = std::move(previous);
}

void WirePreview(ValuePlanner& planner, TForm6& preview) {
    planner.previewChanged = [&preview] { preview.PreviewChanged(); };
}

void UnwirePreview(ValuePlanner& planner) {
    // Cleared rather than restored, since no earlier preview hook is kept.
    planner.previewChanged = nullptr;
}

} // namespace hook_wiring
