"""Each clip begins with the Layer III lead-in, the 1105 samples of near-silence that encoder
and decoder delays put before the content, and its attack follows right after: the program
skips exactly that lead-in, so the first audible sample it plays must be the attack's and none
of the attack may lie inside the lead-in. Checked with both mpg123 and ffmpeg.

Rules, for every clip and decoder:
- the lead-in stays below -40 dBFS (nothing audible is skipped);
- the first sample of the content at or above -40 dBFS comes within 10 ms of the content's
  start (playback begins with the attack, not with a silence of its own);
- the content rises from below -40 dBFS to that sample: the attack begins after the lead-in.

Usage: check_clip_lead_in.py CLIP1.wav ... CLIP6.wav
"""

import sys

import numpy as np

from clip_decoders import DECODERS, decode
from clip_expectations import SAMPLE_RATE, clips_with_paths

LEAD_IN = 1105
AUDIBLE = 0.01  # -40 dBFS
ATTACK_WITHIN = SAMPLE_RATE // 100


def faults(samples):
    found = []
    lead_in, content = np.abs(samples[:LEAD_IN]), np.abs(samples[LEAD_IN:])
    if lead_in.max() >= AUDIBLE:
        found.append(f"the lead-in reaches {20 * np.log10(lead_in.max()):.1f} dBFS")
    audible = np.flatnonzero(content >= AUDIBLE)
    if len(audible) == 0:
        found.append("the content is never audible")
    elif audible[0] == 0:
        found.append("the content starts already audible: the attack began in the lead-in")
    elif audible[0] > ATTACK_WITHIN:
        found.append(f"the attack comes {audible[0] / SAMPLE_RATE * 1000:.1f} ms into the content")
    return found


def main():
    # The rules first refuse faulty clips: an attack moved into the lead-in, and one that
    # comes late after it.
    attack = np.concatenate((np.zeros(LEAD_IN + 200), np.linspace(0, 0.9, 400), np.full(4000, 0.5)))
    for name, shift in (("an attack inside the lead-in", -600), ("a late attack", 800)):
        if not faults(np.roll(attack, shift)):
            sys.exit(f"FAIL: the rules let {name} pass")
    failed = False
    for clip, path in clips_with_paths(sys.argv[1:]):
        for decoder in DECODERS:
            found = faults(decode(path, decoder).samples)
            for fault in found:
                print(f"FAIL {clip.name} ({decoder}): {fault}")
            failed = failed or bool(found)
            if not found:
                print(f"ok {clip.name} ({decoder})")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
