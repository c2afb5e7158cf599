// STM32F4 family entry header: picks the device description for the part the build names.
#pragma once

#if defined(STM32F411xE)
#include "stm32f411xe.h"
#else
#error "stm32f4xx.h: define the device (STM32F411xE) for this build"
#endif

// Register access helpers used across the family.
#define SET_BIT(REG, BIT) ((REG) |= (BIT))
#define CLEAR_BIT(REG, BIT) ((REG) &= ~(BIT))
#define READ_BIT(REG, BIT) ((REG) & (BIT))
#define CLEAR_REG(REG) ((REG) = (0x0))
#define WRITE_REG(REG, VAL) ((REG) = (VAL))
#define READ_REG(REG) ((REG))
#define MODIFY_REG(REG, CLEARMASK, SETMASK) \
    WRITE_REG((REG), (((READ_REG(REG)) & (~(CLEARMASK))) | (SETMASK)))
