// TForm1: sound and CSV files for File / Load, the choice of their channel or column
// in the file settings window, and the raw file that looks like text.

#include "app/board/generation_texts.h"
#include "app/files/data_file_texts.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"

#include <algorithm>
#include <filesystem>

bool TForm1::AskTextAsCsv(const std::string& path, std::span<const uint8_t> bytes) {
    if (!LooksLikeText(bytes)) {
        return false;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    return core_->Dialogs().Ask(FillText(Text(data_file_text::LooksLikeText), {name}),
                                Text(gen_text::Attention), params::DialogButtons::YesNo,
                                params::DialogIcon::Question) == params::DialogAnswer::Yes;
}

bool TForm1::LoadConvertedFile(const std::string& path, DataFileKind kind, int choice,
                               ChoiceRule rule, CommaReading commas) {
    ParameterModel* model = core_->Model();
    const ImportedData imported = ImportDataFile(path, kind, choice, rule, core_->Texts(), {}, commas);
    // The sample clock (sound) or the amplitude (CSV) is set here, before the block.
    const DataBlock block = MakeDataBlock(*model, imported, core_->Texts());
    if (!block.error.empty()) {
        core_->Dialogs().Warn(block.error, Text(gen_text::Error));
        return false;
    }
    params::Settings& settings = core_->Settings();
    (kind == DataFileKind::Sound ? settings.fileChannel : settings.fileColumn) = imported.chosen;
    sourcePath_ = path;
    sourceKind_ = kind;
    sourceCommas_ = commas;
    TakeData(block.bytes);

    FileSource source;
    source.fixedLayout = true;
    if (imported.choices > 1) {
        source.choiceCaption =
            kind == DataFileKind::Sound ? data_file_text::Channel : data_file_text::Column;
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

void TForm1::ShowSource(FileSource source) {
    if (windows_.fileSettings != nullptr) {
        windows_.fileSettings->SetSource(std::move(source));
    }
}

bool TForm1::ChooseSource(int number) {
    if (sourcePath_.empty() || sourceKind_ == DataFileKind::Raw) {
        return false;
    }
    return LoadConvertedFile(sourcePath_, sourceKind_, number, ChoiceRule::Strict, sourceCommas_);
}

bool TForm1::ChooseCommaReading(bool decimal) {
    if (sourcePath_.empty() || sourceKind_ != DataFileKind::Text) {
        return false;
    }
    // Decimal commas make one column: the first.
    const int column = decimal ? 1 : core_->Settings().fileColumn;
    return LoadConvertedFile(sourcePath_, sourceKind_, column, ChoiceRule::FirstWhenMissing,
                             decimal ? CommaReading::Decimal : CommaReading::Separator);
}
