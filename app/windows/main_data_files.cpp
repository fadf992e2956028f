// TForm1: sound and CSV files for File / Load, the choice of their channel or column
// in the file settings window, and the raw file that looks like text.

#include "app/board/generation_texts.h"
#include "app/files/data_file_texts.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"

#include <algorithm>

// Starts each load from the channel and column remembered in the settings. askReadAs returns true
// only when the operator answers Yes.
DataLoadPolicy TForm1::LoadPolicy() {
    const params::Settings& settings = core_->Settings();
    DataLoadPolicy policy;
    policy.texts = core_->Texts();
    // The operator sees the channel or column chosen and can change it.
    policy.rule = ChoiceRule::FirstWhenMissing;
    policy.channel = settings.fileChannel;
    policy.column = settings.fileColumn;
    policy.askReadAs = [this](const std::string& question) {
        return core_->Dialogs().Ask(question, Text(gen_text::Attention),
                                    params::DialogButtons::YesNo,
                                    params::DialogIcon::Question) == params::DialogAnswer::Yes;
    };
    return policy;
}

// On a conversion error it warns and returns false before touching the settings or the remembered
// source. On success it records the chosen channel or column, keeps the path, kind and comma
// reading for later reloads, passes the bytes to TakeData and shows the source in the file
// settings window.
bool TForm1::TakeConverted(const std::string& path, const LoadedDataFile& loaded,
                           CommaReading commas) {
    ParameterModel* model = core_->Model();
    const ImportedData& imported = loaded.imported;
    // The sample clock (sound) or the amplitude (CSV) is set here, before the block.
    const DataBlock block = MakeDataBlock(*model, imported, core_->Texts());
    if (!block.error.empty()) {
        core_->Dialogs().Warn(block.error, Text(gen_text::Error));
        return false;
    }
    const DataFileKind kind = loaded.kind;
    params::Settings& settings = core_->Settings();
    (kind == DataFileKind::Sound ? settings.fileChannel : settings.fileColumn) = imported.chosen;
    sourcePath_ = path;
    sourceKind_ = kind;
    sourceCommas_ = commas;
    TakeData(block.bytes);

    FileSource source;
    source.fixedLayout = true;
    // A choice list appears only when there is more than one choice, capped at kMaxFileChoice, and
    // labelled from 1. For example, with 3 choices and names {"L", ""}, the list is "1: L", "2",
    // "3". A chosen value of 2 from the file becomes index 1 in the list.
    if (imported.choices > 1) {
        source.choiceCaption = FormatOfKind(kind).choiceCaption;
        const int shown = std::min(imported.choices, params::kMaxFileChoice);
        for (int i = 0; i < shown; ++i) {
            std::string name = std::to_string(i + 1);
            const auto index = static_cast<std::size_t>(i);
            if (index < imported.names.size() && !imported.names[index].empty()) {
                name += ": " + imported.names[index];
            }
            source.choices.push_back(std::move(name));
        }
        source.chosen = imported.chosen - 1;
    }
    source.commaChoice = imported.commaAmbiguous;
    source.commaDecimal = imported.commaDecimal;
    source.description = block.description;
    for (const std::string& note : block.notes) {
        source.description += "\n" + note;
    }
    ShowSource(std::move(source));
    return true;
}

// Reads the remembered path again as the remembered kind. The choice goes into both channel and
// column, because only the field that matches the kind is used.
bool TForm1::ReloadSource(int choice, ChoiceRule rule, CommaReading commas) {
    DataLoadPolicy policy = LoadPolicy();
    policy.readAs = sourceKind_;
    policy.rule = rule;
    policy.channel = choice;
    policy.column = choice;
    policy.commas = commas;
    return TakeConverted(sourcePath_, LoadDataFile(sourcePath_, policy), commas);
}

void TForm1::ShowSource(FileSource source) {
    if (windows_.fileSettings != nullptr) {
        windows_.fileSettings->SetSource(std::move(source));
    }
}

// With nothing loaded, or with a raw file, there is nothing to choose from, so it returns false.
// Strict is used because the number comes from the shown list.
bool TForm1::ChooseSource(int number) {
    if (sourcePath_.empty() || sourceKind_ == DataFileKind::Raw) {
        return false;
    }
    return ReloadSource(number, ChoiceRule::Strict, sourceCommas_);
}

bool TForm1::ChooseCommaReading(bool decimal) {
    if (sourcePath_.empty() || sourceKind_ != DataFileKind::Text) {
        return false;
    }
    // Decimal commas make one column: the first.
    const int column = decimal ? 1 : core_->Settings().fileColumn;
    // With separator commas the column stored in the settings is kept.
    return ReloadSource(column, ChoiceRule::FirstWhenMissing,
                        decimal ? CommaReading::Decimal : CommaReading::Separator);
}
