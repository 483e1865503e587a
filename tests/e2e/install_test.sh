#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a package would, and checks
# the tree: exactly the expected files, programs that answer --help, desktop
# entries that validate, manual pages that render without warnings, and the
# sample playing its own installed disk with no argument.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" > "$root/install.log"

fail() { echo "FAIL: $*"; exit 1; }

expected=(
  bin/anydisk bin/quillmere bin/sample
  share/applications/nuvaris-anydisk.desktop
  share/applications/nuvaris-quillmere.desktop
  share/applications/nuvaris-sample.desktop
  share/doc/nuvaris/README.md share/doc/nuvaris/runtime.md
  share/icons/hicolor/128x128/apps/nuvaris-anydisk.png
  share/icons/hicolor/128x128/apps/nuvaris-quillmere.png
  share/icons/hicolor/128x128/apps/nuvaris-sample.png
  share/man/man6/anydisk.6.gz share/man/man6/quillmere.6.gz share/man/man6/sample.6.gz
  share/nuvaris/sample-disk1.adf
)
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$actual") || true)"

for p in anydisk quillmere sample; do
  help=$("$prefix/bin/$p" --help) || fail "$p --help exited $?"
  grep -q "^usage: $p " <<< "$help" || fail "$p --help has no usage line"
  desktop-file-validate "$prefix/share/applications/nuvaris-$p.desktop" || fail "nuvaris-$p.desktop does not validate"
  grep -qx "Exec=$p %F" "$prefix/share/applications/nuvaris-$p.desktop" || fail "nuvaris-$p.desktop does not run $p"
  page=$prefix/share/man/man6/$p.6.gz
  text=$(MANWIDTH=80 man --warnings -l "$page" 2> "$root/man.err") || fail "man -l $p.6.gz exited $?"
  [ ! -s "$root/man.err" ] || fail "man warns on $p.6.gz: $(cat "$root/man.err")"
  # The page says what --help says: every option of the help is in it.
  for opt in $(grep -oE '^  (-h, )?--[a-z-]+' <<< "$help" | grep -oE -- '--[a-z-]+'); do
    grep -q -- "$opt" <<< "$text" || fail "$p.6 lacks $opt"
  done
  grep -q "SYNOPSIS" <<< "$text" || fail "$p.6 has no synopsis"
done

# No disk argument: the sample finds the disk installed beside it.
out=$(cd "$root" && "$prefix/bin/sample" --headless --frames 300 --pref "$root/pref" 2>&1) ||
  fail "installed sample with no disk exited $?: $out"
grep -q "^ACCESS " <<< "$out" || fail "installed sample did not read its disk: $out"
echo "installed tree checked: ${#expected[@]} files"
