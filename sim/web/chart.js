// A strip chart of the three axes in g over the last seconds of virtual time.
const SPAN = 10;  // seconds shown
const RANGE = 2;  // g, each way
const COLOURS = ["#ef5350", "#66bb6a", "#42a5f5"];

export class StripChart {
  constructor(canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d");
    this.samples = [];  // [t, x, y, z]
  }

  add(t, g) {
    const last = this.samples[this.samples.length - 1];
    if (last && t < last[0]) this.samples = [];  // time went back: reset or back in time
    this.samples.push([t, ...g]);
    while (this.samples.length && this.samples[0][0] < t - SPAN) this.samples.shift();
  }

  draw() {
    const { ctx, canvas } = this;
    const w = canvas.width, h = canvas.height;
    ctx.clearRect(0, 0, w, h);
    ctx.strokeStyle = "#2d353e";
    ctx.fillStyle = "#8794a3";
    ctx.font = "10px monospace";
    for (const g of [-2, -1, 0, 1, 2]) {
      const y = h / 2 - (g / RANGE) * (h / 2 - 6);
      ctx.beginPath();
      ctx.moveTo(24, y);
      ctx.lineTo(w, y);
      ctx.stroke();
      ctx.fillText(String(g), 4, y + 3);
    }
    if (!this.samples.length) return;
    const end = this.samples[this.samples.length - 1][0];
    for (let axis = 0; axis < 3; axis++) {
      ctx.strokeStyle = COLOURS[axis];
      ctx.lineWidth = 1.5;
      ctx.beginPath();
      this.samples.forEach((s, i) => {
        const x = 24 + ((s[0] - (end - SPAN)) / SPAN) * (w - 24);
        const y = h / 2 - (Math.max(-RANGE, Math.min(RANGE, s[axis + 1])) / RANGE) * (h / 2 - 6);
        if (i) ctx.lineTo(x, y); else ctx.moveTo(x, y);
      });
      ctx.stroke();
    }
  }
}
