// The panel canvas: 128 x 64 pixels drawn as corvale-sim's PNG draws them (squares of `scale`
// with a dark gap), so the canvas, its screenshot and a --png picture match pixel for pixel.
export const WIDTH = 128;
export const HEIGHT = 64;

export function decodeBits(base64) {
  const raw = atob(base64);
  const lit = new Uint8Array(WIDTH * HEIGHT);
  for (let i = 0; i < lit.length; i++) lit[i] = (raw.charCodeAt(i >> 3) >> (7 - (i & 7))) & 1;
  return lit;
}

export class Panel {
  constructor(canvas, style) {
    this.canvas = canvas;
    this.style = style;
    canvas.width = WIDTH * style.scale;
    canvas.height = HEIGHT * style.scale;
    this.ctx = canvas.getContext("2d", { willReadFrequently: true });
    this.lit = new Uint8Array(WIDTH * HEIGHT);
    this.overlay = null;  // fn(ctx) drawn over the pixels (golden difference, highlight)
  }

  show(lit) {
    this.lit = lit;
    this.draw();
  }

  draw() {
    const { ctx, style } = this;
    const s = style.scale, cell = s - style.gap;
    ctx.fillStyle = style.grid;
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    for (const [on, colour] of [[0, style.dark], [1, style.lit]]) {
      ctx.fillStyle = colour;
      for (let y = 0; y < HEIGHT; y++)
        for (let x = 0; x < WIDTH; x++)
          if (this.lit[y * WIDTH + x] === on) ctx.fillRect(x * s, y * s, cell, cell);
    }
    this.overlay?.(ctx, s);
  }

  // The panel pixel under a mouse event, or null.
  pixelAt(event) {
    const r = this.canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - r.left) / r.width) * WIDTH);
    const y = Math.floor(((event.clientY - r.top) / r.height) * HEIGHT);
    return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT ? { x, y } : null;
  }
}
