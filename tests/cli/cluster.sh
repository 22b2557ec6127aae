#!/usr/bin/env bash
# The README's recipes for many machines, run as written against real
# engines on this machine: GNU parallel over ssh to two loopback "hosts"
# (a private sshd on 127.0.0.1 and 127.0.0.2) and a Slurm job array on a
# one-node Slurm (munged, slurmctld and slurmd with every file of theirs in
# a temporary folder, listening on loopback only). The only changes are the
# lines that say where the library is and which hosts to use. Every daemon
# is started here and ended here by its pid.
#   cluster.sh README MAN_PAGE QUILLMAR_CLI
set -euo pipefail
readme=$1 man_page=$2 cli=$(realpath "$3")
if [[ $(id -u) -ne 0 ]]; then
  echo "cluster: skipped: sshd, munged and slurmd need root"
  exit 77
fi
for program in /usr/sbin/sshd /usr/sbin/munged /usr/sbin/slurmctld /usr/sbin/slurmd sbatch parallel; do
  command -v "$program" >/dev/null ||
    { echo "cluster: $program is missing: run scripts/bootstrap" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
source "$(dirname "$0")/engines.sh"
trap 'stop_engines; rm -rf "$work"' EXIT
fail() { echo "cluster: $*" >&2; exit 1; }

# The recipes: the sh blocks under "### Many machines", in order.
awk -v dir="$work" '/^### Many machines/ { inside = 1; next } inside && /^## / { exit }
  inside && /^```sh/ { n++; on = 1; next } on && /^```/ { on = 0; next } on { print > (dir "/block-" n) }' "$readme"
for n in 1 2 3 4; do [[ -s $work/block-$n ]] || fail "README: no recipe block $n under Many machines"; done
# The man page gives the same lines.
man_text=$(sed -e 's/\\-/-/g' -e 's/\\e/\\/g' "$man_page")
for n in 1 2 3 4; do
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    grep -qxF -- "$line" <<<"$man_text" || fail "the man page lacks the README's line: $line"
  done <"$work/block-$n"
done
grep -qx 'hosts=node1,node2' "$work/block-1" || fail "README: no line hosts=node1,node2"
# The Kubernetes Job stays on paper: its fields are what the README says.
awk '/^### Many machines/ { inside = 1; next } inside && /^## / { exit }
  inside && /^```yaml/ { on = 1; next } on && /^```/ { exit } on' "$readme" >"$work/job.yaml"
/usr/bin/python3 - "$work/job.yaml" <<'PY' || fail "README: the Kubernetes Job is not as its text says"
import sys, yaml
job = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
indexed, pod = job["spec"], job["spec"]["template"]["spec"]
assert indexed["completionMode"] == "Indexed" and indexed["podReplacementPolicy"] == "Failed", indexed
rule = indexed["podFailurePolicy"]["rules"][0]
assert rule["action"] == "FailJob" and rule["onExitCodes"]["values"] == [2], rule
assert pod["restartPolicy"] == "Never" and pod["terminationGracePeriodSeconds"] > 3, pod
command = pod["containers"][0]["command"][-1]
assert "folders.list" in command and "JOB_COMPLETION_INDEX" in command, command
PY

# A small library: three folders of three 2 s clips (50 frames), names with
# spaces and Chinese, and a folder with one 40 s clip (1,000 frames) that is
# still being sliced when a test stops it.
lib=$work/library
mkdir -p "$work/bin" "$work/run"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 \
  -c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest "$work/clip.mp4"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=40 -f lavfi -i sine=duration=40 \
  -c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest "$work/long.mp4"
declare -A frames_of
for folder in "s 1" "第三季" "show/season 4"; do
  mkdir -p "$lib/$folder"
  for episode in a "c d" "第一集"; do
    cp "$work/clip.mp4" "$lib/$folder/$episode.mp4"
    frames_of[$lib/$folder/out_slices/$episode/playlist.m3u8]=50
  done
done
mkdir -p "$lib/长片" && cp "$work/long.mp4" "$lib/长片/正片.mp4"
frames_of[$lib/长片/out_slices/playlist.m3u8]=1000
long_folder=$lib/长片

# quillmar-cli on every "host"'s PATH; with $work/bad present it is given a
# bad setting, as a mistyped option would be.
cat >"$work/bin/quillmar-cli" <<EOF
#!/bin/sh
if [ -e "$work/bad" ]; then exec "$cli" --seconds 0 "\$@"; fi
exec "$cli" "\$@"
EOF
chmod +x "$work/bin/quillmar-cli"
export PATH=$work/bin:$PATH

clean_outputs() { find "$lib" -name out_slices -prune -exec rm -rf {} +; }

# Every video's playlist plays all its frames, and each output folder holds
# its playlist and the files it lists, nothing else.
check_library() {
  local what=$1 playlist frames made=0 name
  for playlist in "${!frames_of[@]}"; do
    [[ -f $playlist ]] || fail "$what: no $playlist"
    frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
             "$playlist")
    frames=${frames%%$'\n'*}
    [[ $frames == "${frames_of[$playlist]}" ]] ||
      fail "$what: $playlist plays $frames frames, not ${frames_of[$playlist]}"
    while IFS= read -r -d '' name; do
      name=${name##*/}
      [[ $name == playlist.m3u8 || $name == .quillmar.lock ]] && continue
      grep -qxF "$name" "$playlist" || fail "$what: $(dirname "$playlist")/$name is not in its playlist"
    done < <(find "$(dirname "$playlist")" -maxdepth 1 -type f -print0)
    made=$((made + 1))
  done
  echo "cluster: $what: $made playlists, each playing every frame, no other files"
}

# From one look at the process table (the long folder's ffmpeg may run for
# only a second or two): the quillmar-cli whose ffmpeg slices FOLDER.
slicing() {
  ps -eo pid=,ppid=,comm=,args= | awk -v f=" -i $1/" '{ comm[$1] = $3 } $3 == "ffmpeg" && index($0, f) { under[$2] = 1 }
    END { for (p in under) if (comm[p] == "quillmar-cli") print p }'
}
long_folder_sliced() { [[ -n $(slicing "$long_folder") ]]; }
# SIGTERM to the quillmar-cli slicing the long folder, once there is one.
stop_long_folder_task() {
  local pid
  pid=$(slicing "$long_folder" | head -1)
  [[ -n $pid ]] && kill -TERM "$pid"
}
nothing_running() {
  ! ps -eo comm=,args= | awk -v f=" -i $lib/" -v cli="$cli" '($1 == "ffmpeg" && index($0, f)) || $2 == cli { found = 1 }
    END { exit !found }'
}

# --- GNU parallel over ssh ---------------------------------------------------
start_ssh_hosts "$work/ssh"

parallel_block=$(sed -e "s|^library=/srv/videos\$|library='$lib'|" -e 's|^hosts=node1,node2$|hosts=127.0.0.1,127.0.0.2|' \
                 "$work/block-1")
run_parallel() { (cd "$work/run" && bash -c "$parallel_block") >"$work/parallel.out" 2>&1; }
# The job log's exit value for FOLDER's last try.
exit_in_joblog() { awk -F '\t' -v f="$1" 'index($9, f) { v = $7 } END { print v }' "$work/run/slice.log"; }

clean_outputs
run_parallel || { tail -20 "$work/parallel.out" >&2; fail "parallel: the recipe failed"; }
check_library "parallel"
[[ $(awk -F '\t' 'NR > 1 && $7 != 0' "$work/run/slice.log") == "" ]] || fail "parallel: the job log has a failure"
grep -q '127.0.0.1' "$work/run/slice.log" && grep -q '127.0.0.2' "$work/run/slice.log" ||
  fail "parallel: the folders did not go over both hosts"

# A remote quillmar-cli stopped mid-run exits 143 and its folder is run again.
clean_outputs
rm -f "$work/run/slice.log"
run_parallel &
runner=$!
wait_for 120 "ffmpeg slicing $long_folder" stop_long_folder_task
wait "$runner" || { tail -20 "$work/parallel.out" >&2; fail "parallel: the run with a stopped task failed"; }
check_library "parallel, one task stopped mid-run"
[[ $(exit_in_joblog "$long_folder") == 0 ]] || fail "parallel: the stopped folder's last try did not end with 0"

# A host lost mid-run: the remote quillmar-cli gets SIGTERM as its ssh
# session ends, and parallel runs the folder again.
drop_long_folder_connection() {
  local pid client_port sessions
  pid=$(slicing "$long_folder" | head -1)
  [[ -n $pid ]] || return 1
  # Its ssh session's connection, and the sshd processes that hold it.
  client_port=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^SSH_CONNECTION=[^ ]* \([0-9]*\) .*/\1/p')
  sessions=$(ss -Htnp state established "( dport = :$client_port )" | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u)
  [[ -n $client_port && -n $sessions ]] || return 1
  dropped=$pid
  kill -KILL $sessions
}
dropped_ended() { ! kill -0 "$dropped" 2>/dev/null; }
clean_outputs
rm -f "$work/run/slice.log"
run_parallel &
runner=$!
wait_for 120 "ffmpeg slicing $long_folder" drop_long_folder_connection
wait_for 10 "the end of the quillmar-cli whose connection was cut" dropped_ended
wait "$runner" || { tail -20 "$work/parallel.out" >&2; fail "parallel: the run that lost a connection failed"; }
check_library "parallel, one connection lost mid-run"
[[ $(exit_in_joblog "$long_folder") == 0 ]] || fail "parallel: the cut-off folder's last try did not end with 0"

# SIGTERM to parallel stops every remote task, ffmpeg and all; the same
# lines again finish the library.
clean_outputs
rm -f "$work/run/slice.log"
run_parallel &
runner=$!
wait_for 120 "ffmpeg slicing $long_folder" long_folder_sliced
pkill -TERM -f "^/usr/bin/perl /usr/bin/parallel -0 --sshlogin"
wait "$runner" && fail "parallel: a stopped run ended with 0"
wait_for 20 "end of every quillmar-cli and ffmpeg after SIGTERM" nothing_running
[[ -f $long_folder/out_slices/playlist.m3u8 ]] && fail "parallel: the stopped folder kept a playlist"
run_parallel || { tail -20 "$work/parallel.out" >&2; fail "parallel: resuming failed"; }
check_library "parallel, stopped with SIGTERM and resumed"

# A bad setting stops the run with exit 2 before the library is spread.
clean_outputs
rm -f "$work/run/slice.log"
touch "$work/bad"
status=0
run_parallel || status=$?
rm "$work/bad"
[[ $status == 2 ]] || fail "parallel: a bad setting ended with $status, not 2"
[[ -z $(find "$lib" -name '*.m3u8') && ! -e $work/run/slice.log ]] || fail "parallel: a bad setting sliced something"
echo "cluster: parallel: a bad setting ends the run with 2 and slices nothing"

# A broken file fails its folder (exit 1) on every try; the job log names it.
clean_outputs
rm -f "$work/run/slice.log"
head -c 100000 /dev/urandom >"$lib/第三季/坏.mp4"
status=0
run_parallel || status=$?
rm "$lib/第三季/坏.mp4"
[[ $status == 1 ]] || fail "parallel: a broken file ended the run with $status, not 1 (one job failed)"
[[ $(exit_in_joblog "$lib/第三季") == 1 ]] || fail "parallel: the job log does not give the broken file's folder exit 1"
echo "cluster: parallel: a broken file's folder is in the job log with exit 1"

stop_engines

# --- a Slurm job array -----------------------------------------------------
start_slurm "$work/slurm"

cp "$work/block-2" "$work/run/slice.sbatch"
slurm_block=$(sed -e "s|^library=/srv/videos\$|library='$lib'|" "$work/block-3")
run_slurm() { (cd "$work/run" && bash -c "$slurm_block") >"$work/slurm.out" 2>&1; }
resubmit() { (cd "$work/run" && bash -c "$(cat "$work/block-4")") >>"$work/slurm.out" 2>&1; }
# The statuses the task log gives the folder's task, in order.
task_of() { tr '\0' '\n' <"$work/run/folders.list" | grep -nxF "$1" | cut -d: -f1 | awk '{ print $1 - 1 }'; }
statuses_of() { awk -F '\t' -v t="$(task_of "$1")" '$1 == t { printf "%s ", $2 }' "$work/run/folders.list.log"; }

clean_outputs
run_slurm || { tail -20 "$work/slurm.out" >&2; fail "slurm: the recipe failed"; }
check_library "slurm"
[[ $(cut -f2 "$work/run/folders.list.log" | sort -u) == 0 ]] || fail "slurm: a task did not end with 0"
[[ $(wc -l <"$work/run/folders.list.log") == 4 ]] || fail "slurm: not one task per folder"

# scontrol requeue stops a task mid-run (143) and Slurm starts it again.
clean_outputs
rm -f "$work/run/folders.list.log"
run_slurm &
runner=$!
wait_for 120 "ffmpeg slicing $long_folder" long_folder_sliced
job=$(squeue -h -o %F | head -1)
scontrol requeue "${job}_$(task_of "$long_folder")"
wait "$runner" || { tail -20 "$work/slurm.out" >&2; fail "slurm: the run with a requeued task failed"; }
check_library "slurm, one task requeued mid-run"
[[ $(statuses_of "$long_folder") == "143 0 " ]] || {
  head -n 80 "$work/run"/slice-*_"$(task_of "$long_folder")".out >&2
  fail "slurm: the requeued task logged $(statuses_of "$long_folder")"
}

# The node lost mid-run: Slurm puts its tasks back (--requeue), and they run
# again once it is back.
clean_outputs
rm -f "$work/run/folders.list.log"
run_slurm &
runner=$!
wait_for 120 "ffmpeg slicing $long_folder" long_folder_sliced
scontrol update nodename=localhost state=down reason="lost in a test"
wait "$runner" || { tail -20 "$work/slurm.out" >&2; fail "slurm: the run whose node was lost failed"; }
check_library "slurm, its node lost mid-run"
[[ $(statuses_of "$long_folder") == "143 0 " ]] || fail "slurm: the lost node's task logged $(statuses_of "$long_folder")"

# A bad setting ends the array with 2; the tasks not yet started never run.
clean_outputs
rm -f "$work/run/folders.list.log"
touch "$work/bad"
status=0
run_slurm || status=$?
rm "$work/bad"
[[ $status == 2 ]] || fail "slurm: a bad setting ended with $status, not 2"
[[ -z $(find "$lib" -name '*.m3u8') ]] || fail "slurm: a bad setting sliced something"
(($(wc -l <"$work/run/folders.list.log") < 4)) || fail "slurm: every task ran despite the bad setting"
wait_for 30 "an empty queue" test -z "$(squeue -h)"
echo "cluster: slurm: a bad setting ends the array with 2 and slices nothing"

# A broken file fails its task with 1; submitted again, only that task runs.
clean_outputs
rm -f "$work/run/folders.list.log"
head -c 100000 /dev/urandom >"$lib/第三季/坏.mp4"
status=0
run_slurm || status=$?
[[ $status == 1 ]] || fail "slurm: a broken file ended the array with $status, not 1"
[[ $(statuses_of "$lib/第三季") == "1 " ]] || fail "slurm: the broken file's task logged $(statuses_of "$lib/第三季")"
lines=$(wc -l <"$work/run/folders.list.log")
resubmit || true
rm "$lib/第三季/坏.mp4"
[[ $(statuses_of "$lib/第三季") == "1 1 " && $(wc -l <"$work/run/folders.list.log") == $((lines + 1)) ]] ||
  fail "slurm: submitting the failed tasks again ran more than the broken file's task"
echo "cluster: slurm: a broken file's task is logged with 1 and is the only one submitted again"
