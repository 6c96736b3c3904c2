// How long a key pressed in the real window waits before the page handles
// it: what a busy page thread costs the user, whatever its tasks' order. Each
// press is a real key event from the window (WebDriver's actions), pressed
// again soon after the last one was handled; the page notes, for each, when
// the event was made and how long it waited for its handler.
import { Key, type WebDriver } from 'selenium-webdriver';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
// Between one press handled and the next.
const PAUSE_MS = 20;

export class KeyWaits {
  #pressing = true;
  readonly #presses: Promise<void>;

  private constructor(readonly driver: WebDriver) {
    this.#presses = this.#press();
  }

  /** Starts pressing Shift, a key that the app leaves alone, on the driver's page. */
  static async start(driver: WebDriver): Promise<KeyWaits> {
    await driver.executeScript(`window.benchKeyWaits = [];
      addEventListener('keydown', (event) => {
        if (event.key === 'Shift') window.benchKeyWaits.push([performance.timeOrigin + event.timeStamp, performance.now() - event.timeStamp]);
      }, true);`);
    return new KeyWaits(driver);
  }

  async #press(): Promise<void> {
    while (this.#pressing) {
      await this.driver.actions().keyDown(Key.SHIFT).keyUp(Key.SHIFT).perform();
      await sleep(PAUSE_MS);
    }
  }

  /** Stops pressing; each press's time (ms since the epoch) and wait (ms). */
  async stop(): Promise<[at: number, waited: number][]> {
    this.#pressing = false;
    await this.#presses;
    return this.driver.executeScript<[number, number][]>('return window.benchKeyWaits');
  }
}
