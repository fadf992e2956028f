/*
 * Builds the text shown to the operator for each FileNotice, in English or Russian, by joining
 * fixed sentences with the file or folder name, an optional detail and the limits read from
 * ConfigReader::MaxFileSize and kMaxSignalRecords. Each notice has its own case; every case
 * returns a finished sentence pair, and only the arguments that a notice names appear in its text.
 * Nothing is stored between calls, so the same arguments always give the same text.
 */
#include "app/params/file_notices.h"

#include "app/params/config_reader.h"
#include "app/params/cslparams.h"

namespace params {

// `english` true picks the English sentence and false the Russian one; the language is not checked
// against anything else here.
std::string FileNoticeText(FileNotice notice, bool english, std::string_view fileView,
                           std::string_view detailView) {
    // The views are copied into std::string because a string literal and a std::string_view cannot
    // be joined with operator+, while a literal and a std::string can.
    const std::string file(fileView);
    const std::string detail(detailView);
    // Both size limits are written out once, in decimal, before the switch, even for notices that
    // never use them.
    const std::string limit = std::to_string(ConfigReader::MaxFileSize);
    const std::string records = std::to_string(kMaxSignalRecords);
    // Each case returns directly, so no case falls through to the next.
    switch (notice) {
    // The `detail` argument is not used here; `file` is the shared folder, not a file.
    case FileNotice::AnotherInstance:
        return english
                   ? "Another copy of the program is already running with the files in " + file +
                         ". Each copy saves only what it changed itself, and a file of "
                         "saved signals that the other copy changed is not overwritten."
                   : "Уже запущена другая копия программы с файлами в папке " + file +
                         ". Каждая копия сохраняет только то, что изменила сама, и файл "
                         "сохранённых сигналов, изменённый другой копией, не "
                         "перезаписывается.";
    // `detail` is placed in parentheses as given: with file "a/generator.cfg" and detail
    // "permission denied" the English text begins "The settings file a/generator.cfg cannot be
    // read (permission denied)." An empty detail leaves the parentheses empty.
    case FileNotice::SettingsUnreadable:
        return english ? "The settings file " + file + " cannot be read (" + detail +
                             "). The program starts with the default settings and will not "
                             "overwrite this file."
                       : "Не удаётся прочитать файл настроек " + file + " (" + detail +
                             "). Программа запущена с настройками по умолчанию и не будет "
                             "перезаписывать этот файл.";
    // Here `detail` is the name the oversized file was kept under, not a reason, so it ends the
    // sentence instead of sitting in parentheses.
    case FileNotice::SettingsTooLarge:
        return english ? "The settings file " + file + " is " + limit +
                             " bytes or larger and was not read; the default settings are "
                             "used. The file was kept as " +
                             detail + "."
                       : "Файл настроек " + file + " имеет размер " + limit +
                             " байт или больше и не был прочитан; используются настройки по "
                             "умолчанию. Файл сохранён как " +
                             detail + ".";
    // Unlike SettingsTooLarge, `detail` here is the reason the file could not be moved aside.
    case FileNotice::SettingsTooLargeKept:
        return english ? "The settings file " + file + " is " + limit +
                             " bytes or larger and was not read; the default settings are "
                             "used. It could not be kept under another name (" +
                             detail + "), so it will not be overwritten."
                       : "Файл настроек " + file + " имеет размер " + limit +
                             " байт или больше и не был прочитан; используются настройки по "
                             "умолчанию. Его не удалось сохранить под другим именем (" +
                             detail + "), поэтому он не будет перезаписан.";
    // Same shape as SettingsUnreadable: the reason in `detail` goes in parentheses.
    case FileNotice::StoreUnreadable:
        return english ? "The file of saved signals " + file + " cannot be read (" + detail +
                             "). The list of saved signals is empty and this file will not be "
                             "overwritten."
                       : "Не удаётся прочитать файл сохранённых сигналов " + file + " (" + detail +
                             "). Список сохранённых сигналов пуст, и этот файл не будет "
                             "перезаписан.";
    // The text shows the record limit, not a count taken from the file; `detail` is ignored.
    case FileNotice::StoreTooLarge:
        return english ? "The file of saved signals " + file + " holds more than " + records +
                             " signals and was not read. It is kept unchanged, and no saved "
                             "signal is written to it while the program runs."
                       : "Файл сохранённых сигналов " + file + " содержит больше " + records +
                             " сигналов и не был прочитан. Он оставлен без изменений; пока "
                             "программа работает, сохранённые сигналы в него не "
                             "записываются.";
    // Only `file` is used; the text says the list now holds what the file holds, so `detail`
    // carries nothing here.
    case FileNotice::StoreChanged:
        return english ? "The file of saved signals " + file +
                             " was changed by another program after this one read it. Your "
                             "change was not written; the list now shows the signals in the "
                             "file."
                       : "Файл сохранённых сигналов " + file +
                             " изменён другой программой после того, как эта программа его "
                             "прочитала. Ваше изменение не записано; в списке теперь сигналы "
                             "из файла.";
    // The only notice that uses neither `file` nor `detail`: it reports the record limit alone.
    case FileNotice::StoreFull:
        return english ? "The list already holds " + records +
                             " saved signals, the most it can hold. Delete some before saving "
                             "more."
                       : "В списке уже " + records +
                             " сохранённых сигналов, больше он вместить не может. Удалите "
                             "ненужные, чтобы сохранить новые.";
    // `detail` is the write error, placed in parentheses as in the read notices.
    case FileNotice::StoreNotWritten:
        return english ? "The saved signals could not be written to " + file + " (" + detail +
                             "). Your change was not saved; the list shows the signals in the "
                             "file."
                       : "Не удалось записать сохранённые сигналы в файл " + file + " (" + detail +
                             "). Ваше изменение не сохранено; в списке сигналы из файла.";
    // `file` names the folder whose lock was busy.
    case FileNotice::FolderBusy:
        return english ? "Another program holds the lock of the folder " + file +
                             ", so the saved signals could not be written now. Your change is "
                             "kept and will be written at the next change or when the program "
                             "ends."
                       : "Другая программа удерживает блокировку папки " + file +
                             ", поэтому сохранённые сигналы сейчас не записаны. Ваше изменение "
                             "сохранено в памяти и будет записано при следующем изменении или "
                             "при завершении программы.";
    // The sweeps file has its own notice, distinct from the file of saved signals: `file` names it
    // and `detail` gives the read error.
    case FileNotice::SweepsUnreadable:
        return english ? "The file of the sweeps and bursts of saved signals " + file +
                             " cannot be read (" + detail +
                             "). Saved signals are applied without their sweeps and bursts, and "
                             "this file will not be overwritten."
                       : "Не удаётся прочитать файл качаний и пачек сохранённых сигналов " + file +
                             " (" + detail +
                             "). Сохранённые сигналы применяются без качаний и пачек, и этот "
                             "файл не будет перезаписан.";
    // `file` and `detail` as in StoreNotWritten, but the text tells the operator that the signal
    // itself was saved.
    case FileNotice::SweepsNotWritten:
        return english ? "The sweep or burst of the saved signal could not be written to " + file +
                             " (" + detail + "); the signal itself was saved."
                       : "Качание или пачку сохранённого сигнала не удалось записать в файл " +
                             file + " (" + detail + "); сам сигнал сохранён.";
    }
    // Reached only for a value that matches no listed enumerator, such as an integer cast to
    // FileNotice; the caller then gets an empty string.
    return {};
}

} // namespace params
