// The bus under the panel: the rows of the pass that made the frame shown, one per chip-select
// bracket, and the data byte behind a clicked pixel marked in its row.
const $ = (id) => document.getElementById(id);

function bytesOf(row) {
  return row.to_device ? row.to_device.split(" ") : [];
}

export class BusView {
  constructor(list, summary) {
    this.list = list;
    this.summary = summary;
    this.rows = [];
    this.mark = null;  // {row, byte}
    this.shownFirst = -1;
  }

  show(rows, hz, force) {
    const first = rows.length ? rows[0].index : -1;
    if (!force && first === this.shownFirst) return false;
    this.rows = rows;
    this.shownFirst = first;
    this.hz = hz;
    this.render();
    return true;
  }

  render() {
    const t0 = this.rows.length ? this.rows[0].start_cycle : 0;
    const sensor = this.rows.filter((r) => r.device === "MPU9250");
    const panel = this.rows.filter((r) => r.device === "SSD1306");
    this.summary.textContent = this.rows.length
      ? `${this.rows.length} brackets: ${sensor.length} sensor, ${panel.length} panel`
      : "";
    const fragment = document.createDocumentFragment();
    for (const row of this.rows) {
      const line = document.createElement("div");
      line.className = `bus-row ${row.device === "MPU9250" ? "sensor" : "panel"}`;
      line.setAttribute("role", "listitem");
      line.dataset.index = row.index;
      const when = document.createElement("span");
      when.className = "when";
      when.textContent = `+${(((row.start_cycle - t0) / this.hz) * 1e6).toFixed(0)} µs`;
      const what = document.createElement("span");
      what.className = "what";
      what.textContent = row.text;
      line.append(when, what);
      if (this.mark && this.mark.row === row.index) {
        line.classList.add("hit");
        const bytes = document.createElement("div");
        bytes.className = "bytes";
        bytesOf(row).forEach((b, i) => {
          const cell = document.createElement(i === this.mark.byte ? "b" : "span");
          cell.textContent = `${b} `;
          bytes.append(cell);
        });
        line.append(document.createElement("span"), bytes);
      }
      fragment.append(line);
    }
    this.list.replaceChildren(fragment);
    this.list.querySelector(".hit")?.scrollIntoView({ block: "nearest" });
  }

  highlight(source) {
    this.mark = source;
    this.render();
  }
}
