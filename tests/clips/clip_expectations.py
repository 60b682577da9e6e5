"""What each of the six note clips must be: string, note, length in frames, file size."""

from dataclasses import dataclass

SAMPLE_RATE = 44100
SAMPLES_PER_FRAME = 1152
FRAME_BYTES = 208
WAVE_HEADER_BYTES = 70

_NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


@dataclass(frozen=True)
class ClipExpectation:
    number: int
    note: str
    frames: int
    file_bytes: int

    @property
    def name(self):
        return f"CLIP{self.number}"

    @property
    def samples(self):
        return self.frames * SAMPLES_PER_FRAME

    @property
    def nominal_hz(self):
        """Equal temperament with A4 at 440 Hz."""
        midi = 12 * (int(self.note[1:]) + 1) + _NOTE_STEPS[self.note[0]]
        return 440.0 * 2.0 ** ((midi - 69) / 12)


CLIPS = [
    ClipExpectation(1, "E4", 48, 10054),
    ClipExpectation(2, "B3", 48, 10054),
    ClipExpectation(3, "G3", 50, 10470),
    ClipExpectation(4, "D3", 51, 10678),
    ClipExpectation(5, "A2", 51, 10678),
    ClipExpectation(6, "E2", 54, 11302),
]


def clips_with_paths(paths):
    """Pairs the six clip files given on the command line (CLIP1 first) with their expectations."""
    if len(paths) != len(CLIPS):
        raise SystemExit(f"expected {len(CLIPS)} clip files, got {len(paths)}")
    return list(zip(CLIPS, paths))
