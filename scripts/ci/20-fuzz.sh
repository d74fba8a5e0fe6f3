#!/usr/bin/env bash
# Each libFuzzer target for a bounded number of executions under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the seed corpus in fuzz/corpus/: host sessions,
# audio, saved states, the two-lane path against a build of the plain one, the LV2 and LADSPA
# modules against the VST 2.4 one, the VST3 module through its interfaces, CLAP host sessions
# against the VST 2.4 module, the renderer's preset reader and command-line parsing, and the
# editor's input. Any
# crash, sanitizer report or broken invariant fails the
# stage and leaves the input in build-fuzz/artifacts/.
# LARKVANE_FUZZ_SCALE=10 runs ten times as many executions.
set -euo pipefail
cd "${ROOT:-.}"
build=build-fuzz
. scripts/ci/common.bash
build_preset fuzz
mkdir -p "$build/artifacts"

scale=${LARKVANE_FUZZ_SCALE:-1}
# Executions per target, fifteen to thirty seconds each on one core: a check that the seeds and
# the targets still hold, not a search. The long run on the robustness page is the search.
declare -A runs=([session]=100000 [process]=20000 [chunk]=300000 [paths]=20000 [ports]=100000
  [clap]=8000 [vst3]=20000 [preset]=800000 [options]=20000 [editor]=400)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# The folder the build compiled, as its debug information names it.
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
passed=0
failed=0
for target in session process chunk paths ports clap vst3 preset options editor; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  fuzzer="$build/fuzz/larkvane_fuzz_$target"
  log="$build/fuzz-$target.log"
  n=$((runs[$target] * scale))
  rm -f "$log.coverage"
  # The coverage pass runs every input again: it can fail too, and its finding goes where the
  # run's do, never into the tree.
  if "$fuzzer" -runs="$n" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$work" "fuzz/corpus/$target" >"$log" 2>&1 &&
    "$fuzzer" -runs=0 -print_coverage=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$target-coverage-" "$work" "fuzz/corpus/$target" \
      >"$log.coverage" 2>&1; then
    # Edges the corpus reaches after the run in the plug-in's own code (dsp/, core/, the
    # bindings), for each module apart. libFuzzer lists every function of every loaded module as
    # COVERED_FUNC or UNCOVERED_FUNC with "edges: reached/all". The VST module links the
    # libraries; the others (the plain build, which every target loads and the paths target
    # runs, and the LV2 and LADSPA modules of the ports target) are compiled on their own and
    # name their sources under NAME-module/. The parser targets count tools/render and tools/text.
    coverage=$(awk -v root="$source/" '
        /^(UN)?COVERED_FUNC: / {
          file = $NF
          if (index(file, root) != 1) next
          file = substr(file, length(root) + 1)
          module = "vst"
          if (match(file, /^[a-z0-9]+-module\//)) {
            module = substr(file, 1, RLENGTH - length("-module/"))
            file = substr(file, RLENGTH + 1)
          }
          if (file ~ /^editor\//) module = "editor"
          else if (file ~ /^tools\/(render|text)\//) module = "tools"
          else if (file !~ /^(dsp|core|vst|vst3|lv2|ladspa|clap)\//) next
          split($5, e, "/"); reached[module] += e[1]; edges[module] += e[2]
        }
        END {
          if (edges["editor"] > 0) {
            printf "edges reached in editor/: %d of %d", reached["editor"], edges["editor"]
            exit
          }
          if (edges["tools"] > 0) {
            printf "edges reached in the parsers of tools/render and tools/text: %d of %d", reached["tools"], edges["tools"]
            exit
          }
          printf "edges reached in dsp/, core/ and the bindings:"
          n = split("vst plain lv2 ladspa vst3 clap", modules, " ")
          label["vst"] = "VST module"; label["plain"] = "plain build"; label["lv2"] = "LV2 module"
          label["ladspa"] = "LADSPA module"; label["vst3"] = "VST3 module"; label["clap"] = "CLAP module"
          separator = " "
          for (i = 1; i <= n; i++)
            if (reached[modules[i]] > 0) {
              printf "%s%s %d of %d", separator, label[modules[i]], reached[modules[i]], edges[modules[i]]
              separator = ", "
            }
        }' "$log.coverage")
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1); $coverage"
    passed=$((passed + 1))
  else
    [ -s "$log.coverage" ] && log="$log.coverage"
    echo "$target: FAILED, see $log"
    grep -E 'invariant broken|ERROR|runtime error|SUMMARY|Test unit written' "$log" || tail -20 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
