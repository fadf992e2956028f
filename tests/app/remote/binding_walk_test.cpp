// Every command of the table has exactly one place that carries it out: the session
// (status and queue) or one binding row; every binding row has its command in the
// table, with the forms the table gives it; FUNCtion's options and the signal types
// name each other.

#include "app/params/signal_types.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/scpi/command_table.h"
#include "app/remote/scpi/session.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using scpi::Access;
using scpi::CommandId;

TEST(BindingWalk, EveryCommandHasOneBindingAndEveryBindingACommand) {
    std::set<CommandId> inTable;
    for (const scpi::CommandEntry& entry : scpi::CommandTable()) {
        const std::string name(entry.pattern);
        inTable.insert(entry.id);
        const remote::Binding* binding = remote::FindBinding(entry.id);
        if (scpi::IsSessionCommand(entry.id)) {
            EXPECT_EQ(binding, nullptr) << name << " is the session's and has a binding too";
            continue;
        }
        ASSERT_NE(binding, nullptr) << name << " has no binding";
        EXPECT_EQ(binding->id, entry.id) << name;
        const bool sets = binding->set != nullptr || binding->setNumber != nullptr;
        const bool queries = binding->query != nullptr;
        EXPECT_EQ(sets, entry.access != Access::Query) << name << ": set form";
        EXPECT_EQ(queries, entry.access != Access::Set) << name << ": query form";
        EXPECT_FALSE(binding->set != nullptr && binding->setNumber != nullptr) << name;
        if (binding->setNumber != nullptr) {
            EXPECT_NE(binding->limits, nullptr) << name << ": a numeric set needs its limits";
            EXPECT_NE(binding->byDefault, nullptr) << name << ": and its default";
            EXPECT_FALSE(binding->what.empty()) << name << ": and its name";
        }
        // A query that takes MIN|MAX answers the limits: the binding must have them.
        if (entry.queryParameter.kind == scpi::ParameterKind::Choice &&
            entry.queryParameter.options == "MINimum|MAXimum") {
            EXPECT_NE(binding->limits, nullptr) << name << ": MIN|MAX without limits";
        }
    }
    for (const auto rows :
         {remote::CommonBindings(), remote::SourceBindings(), remote::OutputBindings(),
          remote::SweepBurstBindings(), remote::DataBindings(), remote::MemoryBindings()}) {
        for (const remote::Binding& row : rows) {
            EXPECT_EQ(inTable.count(row.id), 1u)
                << "binding of command " << static_cast<int>(row.id) << " has no table row";
            EXPECT_EQ(remote::FindBinding(row.id), &row) << "two rows for one command";
        }
    }
}

// FUNCtion's options are the types' names in their order, then their older spellings;
// every option names its type.
TEST(BindingWalk, FunctionOptionsAreTheSignalTypes) {
    const std::string_view options = scpi::EntryOf(CommandId::Function).parameters[0].options;
    std::size_t aliases = 0;
    for (const SignalTypeInfo& type : SignalTypes()) {
        aliases += type.scpiAlias.empty() ? 0 : 1;
    }
    ASSERT_EQ(scpi::OptionCount(options), SignalTypes().size() + aliases);
    for (std::size_t i = 0; i < scpi::OptionCount(options); ++i) {
        const std::string_view option = scpi::OptionAt(options, i);
        const SignalTypeInfo* type = SignalTypeOfScpiName(option);
        ASSERT_NE(type, nullptr) << option;
        if (i < SignalTypes().size()) {
            EXPECT_EQ(type->scpiName, option);
            EXPECT_EQ(type->scpiOrder, static_cast<int>(i));
        } else {
            EXPECT_EQ(type->scpiAlias, option);
        }
    }
}

} // namespace
