#pragma once

// The shapes of the generated rule tables (rule_tables.inc, written by scripts/einvoice-rules),
// and what the tests ask of them beyond rules.h.

#include <cstddef>
#include <string>
#include <vector>

namespace vexo::einvoice {
namespace rule_tables {

struct NamespaceBinding {
    const char* prefix;
    const char* uri;
};
struct NamedExpression {
    const char* name;
    const char* expression;
};
struct FunctionDefinition {
    const char* name;
    const char* parameters;  // "name=type name=type", type "" when undeclared
    const char* type;
    const char* body;  // one expression; the function's variables are let-bindings
};
struct CheckDefinition {
    const char* id;
    const char* flag;
    const char* fires_when;  // an assert's test negated, a report's test as it is
    const char* text;        // parts between \x1f marks are expressions (xsl:value-of)
};
struct RuleDefinition {
    int pattern;
    const char* context;  // the match pattern
    int variable_begin, variable_end, check_begin, check_end;
};
struct RuleFileDefinition {
    const char* rule_set;
    const char* path;
    int patterns;
    const NamespaceBinding* namespaces;
    const NamedExpression* globals;
    const FunctionDefinition* functions;
    const NamedExpression* variables;
    const CheckDefinition* checks;
    const RuleDefinition* rules;
};

}  // namespace rule_tables

// Every expression of the tables that does not compile, with its file; empty when all do.
std::vector<std::string> RuleTableProblems();

}  // namespace vexo::einvoice
