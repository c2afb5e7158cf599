// A golden picture dropped on the panel: its pixels are compared with the live panel's, and the
// differences drawn over it (magenta: lit in the golden picture only; amber: lit live only).
// Any picture of 128 x 64 cells at a whole scale works (corvale-sim --png makes 512 x 256).
import { WIDTH, HEIGHT } from "./panel.js";

export async function readGolden(file) {
  const bitmap = await createImageBitmap(file);
  const scale = bitmap.width / WIDTH;
  if (!Number.isInteger(scale) || bitmap.height !== HEIGHT * scale)
    throw new Error(`${file.name}: ${bitmap.width}x${bitmap.height} is no picture of the panel`);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext("2d");
  ctx.drawImage(bitmap, 0, 0);
  const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const lit = new Uint8Array(WIDTH * HEIGHT);
  for (let y = 0; y < HEIGHT; y++)
    for (let x = 0; x < WIDTH; x++) {
      const i = (y * scale * bitmap.width + x * scale) * 4;  // a cell's top-left: never the gap
      lit[y * WIDTH + x] = data[i] + data[i + 1] + data[i + 2] > 3 * 0x40 ? 1 : 0;
    }
  return lit;
}

export function differences(golden, live) {
  let count = 0;
  for (let i = 0; i < golden.length; i++) if (golden[i] !== live[i]) count++;
  return count;
}

export function drawDifferences(ctx, scale, golden, live) {
  for (let y = 0; y < HEIGHT; y++)
    for (let x = 0; x < WIDTH; x++) {
      const i = y * WIDTH + x;
      if (golden[i] === live[i]) continue;
      ctx.fillStyle = golden[i] ? "rgba(255, 0, 200, 0.85)" : "rgba(255, 170, 0, 0.85)";
      ctx.fillRect(x * scale, y * scale, scale - 1, scale - 1);
    }
}
