// Tilt by dragging: the board's picture turns as it is dragged, and the acceleration the sensor
// measures at rest follows from the same rotation, so picture and reading always agree.
//
// Axes as the MPU9250's (and the board's) at rest: +X to the right, +Y up the screen, +Z out of
// the board towards the viewer, who looks down on it; gravity pulls along -Z, so a level board
// reads (0, 0, 1) g. Dragging right turns the board about Y (its right edge goes down), dragging
// down turns it about X (its top edge comes up).
const DEGREES_PER_PIXEL = 0.5;
const LIMIT = 85;  // degrees each way

function rotation(rollDeg, pitchDeg) {
  const f = (rollDeg * Math.PI) / 180, p = (pitchDeg * Math.PI) / 180;
  const ry = [[Math.cos(f), 0, Math.sin(f)], [0, 1, 0], [-Math.sin(f), 0, Math.cos(f)]];
  const rx = [[1, 0, 0], [0, Math.cos(p), -Math.sin(p)], [0, Math.sin(p), Math.cos(p)]];
  return rx.map((row) => [0, 1, 2].map((j) => row.reduce((s, v, k) => s + v * ry[k][j], 0)));
}

// What the sensor reads with the board turned so: "up" in the board's own axes.
export function gravityReading(rollDeg, pitchDeg) {
  const r = rotation(rollDeg, pitchDeg);
  return [r[2][0], r[2][1], r[2][2]];
}

// The CSS transform of the same rotation (CSS's y axis points down the screen).
function cssMatrix(rollDeg, pitchDeg) {
  const r = rotation(rollDeg, pitchDeg);
  const s = [1, -1, 1];
  const m = (i, j) => s[i] * r[i][j] * s[j];
  return `matrix3d(${m(0, 0)},${m(1, 0)},${m(2, 0)},0,${m(0, 1)},${m(1, 1)},${m(2, 1)},0,` +
         `${m(0, 2)},${m(1, 2)},${m(2, 2)},0,0,0,0,1)`;
}

export class Tilt {
  constructor(stage, board, onChange) {
    this.board = board;
    this.onChange = onChange;
    this.roll = 0;
    this.pitch = 0;
    let from = null;
    stage.addEventListener("pointerdown", (e) => {
      from = { x: e.clientX, y: e.clientY, roll: this.roll, pitch: this.pitch };
      stage.setPointerCapture(e.pointerId);
    });
    stage.addEventListener("pointermove", (e) => {
      if (!from) return;
      this.set(from.roll + (e.clientX - from.x) * DEGREES_PER_PIXEL,
               from.pitch + (e.clientY - from.y) * DEGREES_PER_PIXEL, false);
    });
    const end = () => {
      if (from) this.onChange(this.g(), true);
      from = null;
    };
    stage.addEventListener("pointerup", end);
    stage.addEventListener("pointercancel", end);
    this.draw();
  }

  g() { return gravityReading(this.roll, this.pitch); }

  set(roll, pitch, final = true) {
    const clamp = (v) => Math.max(-LIMIT, Math.min(LIMIT, v));
    this.roll = clamp(roll);
    this.pitch = clamp(pitch);
    this.draw();
    this.onChange(this.g(), final);
  }

  draw() { this.board.style.transform = cssMatrix(this.roll, this.pitch); }
}
