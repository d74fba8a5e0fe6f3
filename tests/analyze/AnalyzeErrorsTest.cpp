// Bad requests end with a clear message and a non-zero status before anything is measured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// The status is the tool's exit code, or -1 if it could not be started or did not exit normally.
struct Result {
    int status;
    std::string output;
};

Result runTool(const std::string& arguments) {
    // The quotes keep a path with spaces in one piece, and 2>&1 brings error messages into the
    // pipe, which would otherwise carry standard output alone.
    const std::string command =
        std::string("'") + LARKVANE_ANALYZE_TOOL + "' " + arguments + " 2>&1";
    Result result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    // A line longer than 511 characters arrives in pieces and is joined again here. Reading runs
    // to the end before pclose, so the tool can finish writing.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.output += buffer;
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The trailing space lets the option pieces be joined directly.
std::string plugin() {
    return std::string("--plugin '") + LARKVANE_MODULE + "' ";
}
std::string picture(const char* name) {
    return std::string("--analyze '") + LARKVANE_ANALYZE_OUT + "/" + name + "' ";
}

TEST(AnalyzeErrors, RefuseWithAMessage) {
    struct Case {
        std::string arguments;
        const char* message;
    };
    // Each message is a fragment to look for, not the whole text; where only an option's name is
    // given, the wording around it is free.
    const Case cases[] = {
        {plugin() + picture("bad.jpg"), "must end in .png, .svg or .pdf"},
        {plugin() + picture("bad.png") + "--set colour=0.5", "no parameter is called 'colour'"},
        {plugin() + picture("bad.png") + "--set compres=2", "takes a value from 0 to 1"},
        {plugin() + picture("bad.png") + "--compare 'compres=0.2,output'", "--compare"},
        {plugin() + picture("bad.png") + "--rate 0", "--rate"},
        {plugin() + picture("bad.png") + "--rate 1e9", "--rate"},
        {std::string("--plugin /nonexistent/larkvane.so ") + picture("bad.png"),
         "/nonexistent/larkvane.so"},
        {plugin() + "--analyze /nonexistent/dir/out.png --rate 8000", "/nonexistent/dir/out.png"},
        // Rendering options make no sense with a measurement.
        {plugin() + picture("bad.png") + "--tail 2", "leave out --tail"},
        {plugin() + picture("bad.png") + "in.wav", "leave out INPUT"},
        {plugin() + "--compare hspeakr=0.2 --rate 48000", "requires --analyze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = runTool(c.arguments);
        EXPECT_NE(r.status, 0);
        // The status alone is not enough: a crash gives -1, which also differs from 0, but it
        // would not print the expected message.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

} // namespace
