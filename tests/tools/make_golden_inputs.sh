#!/usr/bin/env bash
# Writes the input files of the golden problems under tests/golden (the expected reports are
# made by running the suite with LATFIT_UPDATE_GOLDEN=1 and checked by hand, see README.md).
set -euo pipefail
cd "$(dirname "$0")/../golden"
tools=$(cd ../tools && pwd)
make() { python3 "$tools/make_problem.py" "$@"; }
problem() {  # folder name, then the generator's arguments
  local folder=$1 name=$2
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && printf '%s\r\n' "$name" > darvelo.mem && make "$name" "$@")
}

problem triclinic_q_correction TRICLINIC --title "TRICLINIC CELL, Q CORRECTION REFINED" \
  --isym 1 --icorr -1 --cell 6.125 7.304 8.211 95.31 103.72 88.45 --noise 0.003 --seed 11 \
  --count 30 --max-2theta 60 --hmax 3
problem monoclinic_c_zero MONOC --title "MONOCLINIC, UNIQUE AXIS C, 2-THETA ZERO REFINED" \
  --isym 2 --icorr 3 --cell 5.812 9.447 4.903 90 90 97.55 --true-zero -0.03 --noise 0.003 \
  --seed 12 --count 24 --max-2theta 70 --hmax 3
problem monoclinic_b_plain MONOB --title "MONOCLINIC, UNIQUE AXIS B, NO CORRECTION" \
  --isym 3 --icorr 0 --cell 7.312 5.486 9.875 90 104.35 90 --noise 0.002 --seed 13 \
  --count 24 --max-2theta 60 --hmax 3 --esd 0.02
problem monoclinic_a_wavelength_esd MONOA --title "MONOCLINIC, UNIQUE AXIS A, WAVELENGTH E.S.D." \
  --isym 4 --icorr 0 --cell 8.104 6.233 7.018 93.82 90 90 --swavel 0.0001 --noise 0.002 \
  --seed 14 --count 24 --max-2theta 70 --hmax 3
problem orthorhombic_zero_far_off ORTHO --title "ORTHORHOMBIC, ZERO FAR OFF, TWO CYCLES" \
  --isym 5 --icorr 2 --cell 4.956 7.812 10.437 90 90 90 --true-zero 0.6 --noise 0.002 \
  --seed 15 --count 20 --max-2theta 70 --hmax 3
problem tetragonal_q_correction TETRA --title "TETRAGONAL, ANY NEGATIVE ICORR IS THE Q CORRECTION" \
  --isym 6 --icorr -3 --cell 4.5937 4.5937 2.9587 90 90 90 --noise 0.003 --seed 16 \
  --count 16 --max-2theta 100 --hmax 4
problem hexagonal_zero HEXA --title "HEXAGONAL, 2-THETA ZERO REFINED IN UP TO 5 CYCLES" \
  --isym 7 --icorr 5 --cell 3.2498 3.2498 5.2066 90 90 120 --true-zero 0.12 --noise 0.003 \
  --seed 17 --count 16 --max-2theta 100 --start-zero 0.05
problem rhombohedral_plain RHOMB --title "RHOMBOHEDRAL SETTING, NO CORRECTION" \
  --isym 8 --icorr 0 --cell 5.4271 5.4271 5.4271 55.28 55.28 55.28 --noise 0.002 --seed 18 \
  --count 18 --max-2theta 80 --hmax 3
problem cubic_own_wavelengths CUBIC --title "CUBIC, K-ALPHA2 CARDS WITH THEIR OWN WAVELENGTH" \
  --isym 9 --icorr 0 --cell 4.0786 4.0786 4.0786 90 90 90 --lattice F --noise 0.003 \
  --seed 19 --count 8 --max-2theta 120 --esd 0.01 --alpha2 1.54439
problem capacity_250_cards MANY --title "MORE CARDS THAN THE TABLE HOLDS" \
  --isym 5 --icorr 0 --cell 9.93 11.47 13.02 90 90 90 --noise 0.002 --seed 20 \
  --count 250 --max-2theta 150 --hmax 7
mkdir -p hexagonal_gamma_noise && cp ../../../shared/fixtures/hexagonal-gamma-noise/* hexagonal_gamma_noise/

# The abort paths.
mkdir -p abort_no_memory_file
mkdir -p abort_missing_input && printf 'NOWHERE\r\n' > abort_missing_input/darvelo.mem
problem abort_invalid_symmetry BADSYM --title "ISYM 10 IS NO CRYSTAL SYSTEM" --isym 10 \
  --cell 5 5 5 90 90 90 --count 3
problem abort_too_few_reflections FEW --title "ONE REFLECTION FOR TWO FREE PARAMETERS" \
  --isym 6 --cell 4.59 4.59 2.96 90 90 90 --count 1
problem abort_singular_ls_matrix FLAT --title "TRICLINIC WITH EVERY L = 0" --isym 1 \
  --cell 6.1 7.3 8.2 95 103 88 --count 40 --hmax 3 --max-2theta 80
# Keep only the cards with l = 0 (columns 24-27).
awk 'NR <= 2 || substr($0, 24, 4) + 0 == 0' abort_singular_ls_matrix/FLAT.KVI > flat.tmp &&
  mv flat.tmp abort_singular_ls_matrix/FLAT.KVI
# One reflection at 2-theta 1E-30 degrees: its Q underflows to exactly 0 while the huge
# e.s.d. keeps its weight finite, so g11 refines to exactly 0 and the tensor is singular.
mkdir -p abort_singular_tensor && printf 'ZEROG\r\n' > abort_singular_tensor/darvelo.mem &&
  printf '%s\r\n' "G11 REFINES TO EXACTLY ZERO" "    0    9   1.54056" \
    "    1             1   0   0   1.0E-30    1.0E30" > abort_singular_tensor/ZEROG.KVI
mkdir -p file_layer_unreadable_field && printf 'BADCARD\r\n' > file_layer_unreadable_field/darvelo.mem &&
  printf '%s\r\n' "AN UNREADABLE 2-THETA ON THE THIRD CARD" "    0    9   1.54056" \
    "    1             1   1   1   30.990" "    2             2   0   0   35.92" \
    "    3             2   2   0   51.6x" > file_layer_unreadable_field/BADCARD.KVI
