/*
 * Runs the inspector as a child process and collects its exit code, standard output and standard
 * error. RunTool prepares the arguments and environment, forks, and polls until the child ends or
 * two minutes have passed. The child writes its streams to files in a temporary folder, which the
 * parent reads only after the child has ended. Files rather than pipes mean that much output
 * cannot block a child nobody is reading from.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "temp_dir.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& workingDir) {
    TempDir streams;
    const std::filesystem::path outPath = streams.path() / "stdout";
    const std::filesystem::path errPath = streams.path() / "stderr";

    std::vector<std::string> words{LWINSPECT_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, so words must not change from here until execve.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Under AddressSanitizer a finding would exit with 1, which is also the
    // tool's "reader refused" answer; give findings a code of their own.
    std::vector<std::string> environment;
    std::string sanitizer = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // 13 is the length of "ASAN_OPTIONS=". Options already set are kept, and exitcode is added
        // behind them.
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) == 0) {
            sanitizer += std::string(*entry + 13) + ":";
        } else {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(sanitizer + "exitcode=" + std::to_string(kSanitizerExitCode));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    ToolRun run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    // The argument and environment arrays are built before the fork, so the child only makes
    // system calls. A failure ends it with 127 through _exit, which does not run the parent's exit
    // handlers or flush its copied buffers. The folder changes before execve, so a relative
    // program path would count from workingDir.
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workingDir.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        // exitCode keeps its -1 on this path. The second waitpid collects the killed child before
        // the files are read.
        if (ended < 0 || std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.out = ReadAll(outPath);
            run.err = ReadAll(errPath);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    // A segmentation fault, signal 11 on Linux, gives 139, which cannot be taken for the tool's
    // own 0, 1 or 2.
    if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}
