// Talking to corvale-sim: the event stream and the controls. Every control names this page, so
// the server can tell the page that drives from those that watch.
let page = 0;

export function pageId() { return page; }

export function connect(handlers) {
  const events = new EventSource("/api/events");
  events.addEventListener("hello", (e) => {
    page = JSON.parse(e.data).page;
    handlers.hello?.(page);
  });
  for (const name of ["frame", "console", "console-reset", "note", "rows"]) {
    events.addEventListener(name, (e) => handlers[name]?.(JSON.parse(e.data)));
  }
  events.onerror = () => handlers.lost?.();
  events.onopen = () => handlers.open?.();
  return events;
}

export async function post(path, body = {}) {
  const res = await fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Corvale-Page": String(page) },
    body: JSON.stringify(body),
  });
  if (!res.ok) {
    const why = await res.json().catch(() => ({ error: res.statusText }));
    throw new Error(why.error || res.statusText);
  }
  return res.json();
}

export async function config() {
  return (await fetch("/api/config")).json();
}
